#pragma once
// Serves the page files from the program's own scheme, the page itself under
// its content-security policy.

#include "platform/core/scheme.h"
#include "setup/config/page_store.h"

namespace movark::setup {

void serve_page_file(const PageStore& store, const platform::SchemeRequest& request,
                     platform::SchemeResponder& responder);

}  // namespace movark::setup
