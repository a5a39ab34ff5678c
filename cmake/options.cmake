# Build options that decide which service the program talks to and which key
# it trusts. The default build carries the production values; a test build
# (MOVARK_TEST_BUILD) points every service host at localhost and trusts a key
# and a CA made at test time.

option(MOVARK_TEST_BUILD "Point the service at localhost and trust test-time keys" OFF)

set(MOVARK_SITE_HOST "movark.app" CACHE STRING "Host of the service's site (downloads, updates)")
set(MOVARK_API_HOST "" CACHE STRING "Host of the service's API (empty: the site host)")
set(MOVARK_MAP_TILE_HOST "tile.openstreetmap.org" CACHE STRING "Host whose sub-domains serve map tiles")
set(MOVARK_AVATAR_HOST "ui-avatars.com" CACHE STRING "Avatar service host")
set(MOVARK_USER_CONTENT_HOST "googleusercontent.com" CACHE STRING "Host whose sub-domains serve user images")
set(MOVARK_STOCK_IMAGE_HOST "images.unsplash.com" CACHE STRING "Stock image host")
set(MOVARK_CHAT_HOST "wa.me" CACHE STRING "Click-to-chat host")
# Read by the page when the service's own barcode lookup finds nothing. The
# production page policy lists no source for it, so there the read is refused.
set(MOVARK_PRODUCT_LOOKUP_HOST "world.openfoodfacts.org" CACHE STRING "Public product database host (barcode lookup)")
# The realtime server the page connects to; empty: the API host over wss,
# "none": the page makes no realtime connection.
set(MOVARK_SOCKET_URL "" CACHE STRING "Realtime (socket.io) server address of the page")
set(MOVARK_UPDATER_PUBKEY_FILE "${CMAKE_SOURCE_DIR}/cmake/release-key.pub"
    CACHE FILEPATH "minisign public key file that verifies releases and signed documents")
set(MOVARK_TEST_CA_FILE "" CACHE FILEPATH "Extra CA file trusted by a test build")
set(MOVARK_SERVICE_PORT "" CACHE STRING "Port of the service's site and API origins (empty: 443)")

if(MOVARK_TEST_BUILD)
  foreach(host_var MOVARK_SITE_HOST MOVARK_MAP_TILE_HOST MOVARK_AVATAR_HOST
          MOVARK_USER_CONTENT_HOST MOVARK_STOCK_IMAGE_HOST MOVARK_CHAT_HOST MOVARK_PRODUCT_LOOKUP_HOST)
    set(${host_var} "localhost")
  endforeach()
  set(MOVARK_API_HOST "localhost")
endif()
if(MOVARK_API_HOST STREQUAL "")
  set(MOVARK_API_HOST "${MOVARK_SITE_HOST}")
endif()
# The port goes into every site and API origin the build writes; host names
# stay without it, since the link allow-list and certificate trust compare hosts.
if(MOVARK_SERVICE_PORT STREQUAL "" OR MOVARK_SERVICE_PORT STREQUAL "443")
  set(MOVARK_SERVICE_PORT_NUMBER 443)
  set(MOVARK_SERVICE_PORT_SUFFIX "")
elseif(MOVARK_SERVICE_PORT MATCHES "^[1-9][0-9]*$" AND MOVARK_SERVICE_PORT LESS_EQUAL 65535)
  set(MOVARK_SERVICE_PORT_NUMBER ${MOVARK_SERVICE_PORT})
  set(MOVARK_SERVICE_PORT_SUFFIX ":${MOVARK_SERVICE_PORT}")
else()
  message(FATAL_ERROR "MOVARK_SERVICE_PORT must be empty or a port number: ${MOVARK_SERVICE_PORT}")
endif()

# A test build's stand-in for the product database is the fake service, on its port.
if(MOVARK_TEST_BUILD)
  set(MOVARK_PRODUCT_LOOKUP_ORIGIN "https://${MOVARK_PRODUCT_LOOKUP_HOST}${MOVARK_SERVICE_PORT_SUFFIX}")
else()
  set(MOVARK_PRODUCT_LOOKUP_ORIGIN "https://${MOVARK_PRODUCT_LOOKUP_HOST}")
endif()

if(MOVARK_TEST_BUILD OR MOVARK_SOCKET_URL STREQUAL "")
  set(MOVARK_SOCKET_URL "wss://${MOVARK_API_HOST}${MOVARK_SERVICE_PORT_SUFFIX}")
elseif(MOVARK_SOCKET_URL STREQUAL "none")
  set(MOVARK_SOCKET_URL "")
endif()
if(NOT MOVARK_TEST_BUILD AND NOT MOVARK_TEST_CA_FILE STREQUAL "")
  message(FATAL_ERROR "MOVARK_TEST_CA_FILE is only for test builds")
endif()

if(NOT EXISTS "${MOVARK_UPDATER_PUBKEY_FILE}")
  message(FATAL_ERROR "updater public key file not found: ${MOVARK_UPDATER_PUBKEY_FILE}")
endif()
file(READ "${MOVARK_UPDATER_PUBKEY_FILE}" _pubkey_text)
# The configured key is the whole minisign key file, base64 encoded (152 characters).
execute_process(COMMAND base64 -w0 "${MOVARK_UPDATER_PUBKEY_FILE}"
                OUTPUT_VARIABLE MOVARK_UPDATER_PUBKEY OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(MOVARK_TEST_BUILD_FLAG 0)
if(MOVARK_TEST_BUILD)
  set(MOVARK_TEST_BUILD_FLAG 1)
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_options.h.in
               ${CMAKE_BINARY_DIR}/generated/build_options.h @ONLY)
