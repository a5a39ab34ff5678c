#include "desktop/config/crash_page.h"

namespace movark::config {

std::string crash_page_html(std::string_view page_path) {
  std::string html;
  html.append(
      "<!doctype html><html lang=\"tr\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width\"><title>");
  html.append(kCrashPageTitle);
  // Small enough for the widget window; the frameless main window is moved by its background.
  html.append(
      "</title><style>"
      ":root{color-scheme:light dark;font:13px/1.45 system-ui,sans-serif}"
      "body{margin:0;min-height:100vh;box-sizing:border-box;padding:12px;display:flex;"
      "align-items:center;justify-content:center;text-align:center}"
      "main{max-width:28em}h1{font-size:1.15em;margin:0 0 .4em}p{margin:0 0 .9em}"
      "a{display:inline-block;padding:.45em 1em;border-radius:6px;background:#007b0a;color:#fff;"
      "text-decoration:none}"
      "</style></head><body data-drag-region><main data-testid=\"crash-page\"><h1>");
  html.append(kCrashPageTitle);
  html.append("</h1><p>");
  html.append(kCrashPageText);
  html.append("</p><a data-testid=\"crash-page-reload\" href=\"");
  html.append(page_path);
  html.append("\">");
  html.append(kCrashPageReload);
  html.append("</a></main></body></html>");
  return html;
}

}  // namespace movark::config
