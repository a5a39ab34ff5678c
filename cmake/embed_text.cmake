# Writes INPUT into OUTPUT as a C++ string view platform::bridge_script().
file(READ ${INPUT} content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE ${OUTPUT} "#include <string_view>\nnamespace platform {\nstatic const char kBridge[] = {${bytes} 0};\nstd::string_view bridge_script() { return {kBridge, sizeof kBridge - 1}; }\n}\n")
