/*
 * Builds the script-free pages shown after the setup page's process has ended, using a fixed table
 * of texts in three languages. language picks a table row by exact tag and falls back to the
 * second row. stopped_page_html chooses one of four text sets by kind and escapes each text into a
 * fixed HTML skeleton. It then adds an error paragraph and a link back to the setup page where
 * they apply. stopped_page_css returns the constant style sheet that the skeleton links under the
 * page.css path.
 */
#include "setup/config/stopped_page.h"

#include <algorithm>
#include <iterator>

#include "platform/encoding/html_escape.h"

namespace movark::setup {

using platform::encoding::append_html_escaped;
using platform::encoding::HtmlPlace;

namespace {

// One page's wording; an empty link makes stopped_page_html emit no link at all.
struct Texts {
  std::string_view heading;
  std::string_view text;
  std::string_view link;  // empty: no way back to the setup page (yet)
};

// The four text sets follow the order of StoppedPageKind.
struct Language {
  std::string_view tag;
  Texts installing, installed, failed, crashed;
};

// Row order matters: language() falls back to index 1, so moving rows changes which language
// unknown tags get. Only the installing sets have empty links.
constexpr Language kLanguages[] = {
    {"tr",
     {"Kurulum sayfası kapandı",
      "Kurulum arka planda sürüyor. Bittiğinde sonucu burada görünecek; lütfen bu pencereyi "
      "açık tutun.",
      ""},
     {"Kurulum tamamlandı", "Kurulum sayfası kurulum sırasında kapandı, ancak kurulum bitti.",
      "Devam et"},
     {"Kurulum tamamlanamadı",
      "Kurulum sayfası kurulum sırasında kapandı ve kurulum bitmedi:", "Kuruluma dön"},
     {"Kurulum sayfası kapandı",
      "Kurulum sayfası kısa süre içinde iki kez beklenmedik biçimde kapandı. Yeniden "
      "yükleyerek devam edebilirsiniz.",
      "Yeniden yükle"}},
    {"en",
     {"The setup page stopped",
      "The installation keeps running in the background. Its result will show here when it "
      "ends; please keep this window open.",
      ""},
     {"Installation complete",
      "The setup page stopped during the installation, but the installation finished.", "Continue"},
     {"Installation failed",
      "The setup page stopped during the installation, and the installation did not finish:",
      "Back to setup"},
     {"The setup page stopped",
      "The setup page stopped unexpectedly twice in a short time. You can load it again to "
      "continue.",
      "Reload"}},
    {"az",
     {"Quraşdırma səhifəsi bağlandı",
      "Quraşdırma arxa planda davam edir. Bitdikdə nəticəsi burada görünəcək; zəhmət olmasa "
      "bu pəncərəni açıq saxlayın.",
      ""},
     {"Quraşdırma tamamlandı",
      "Quraşdırma səhifəsi quraşdırma zamanı bağlandı, lakin quraşdırma başa çatdı.", "Davam et"},
     {"Quraşdırma tamamlanmadı",
      "Quraşdırma səhifəsi quraşdırma zamanı bağlandı və quraşdırma bitmədi:",
      "Quraşdırmaya qayıt"},
     {"Quraşdırma səhifəsi bağlandı",
      "Quraşdırma səhifəsi qısa müddətdə iki dəfə gözlənilmədən bağlandı. Yenidən yükləyərək "
      "davam edə bilərsiniz.",
      "Yenidən yüklə"}},
};

// The comparison is exact, so "EN" or "en-US" are not found and resolve to the "en" row.
const Language& language(std::string_view tag) {
  const auto* found = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                   [&](const Language& l) { return l.tag == tag; });
  return found == std::end(kLanguages) ? kLanguages[1] : *found;  // English
}

}  // namespace

// Returns the table's own tag, so the result is always "tr", "en" or "az" and views static storage
// rather than the caller's string.
std::string_view setup_language(std::string_view tag) { return language(tag).tag; }

std::string stopped_page_html(StoppedPageKind kind, std::string_view lang, std::string_view error) {
  const Language& l = language(lang);
  // Any kind after the first three, Crashed included, selects the crashed texts.
  const Texts& t = kind == StoppedPageKind::Installing      ? l.installing
                   : kind == StoppedPageKind::Installed     ? l.installed
                   : kind == StoppedPageKind::InstallFailed ? l.failed
                                                            : l.crashed;
  std::string html = "<!doctype html>\n<html lang=\"";
  // The lang attribute carries the resolved tag, not the requested one.
  html += l.tag;
  html +=
      "\">\n<head>\n<meta charset=\"utf-8\">\n<title>Movark</title>\n"
      "<link rel=\"stylesheet\" href=\"/tokens.css\">\n"
      "<link rel=\"stylesheet\" href=\"/__stopped/page.css\">\n</head>\n"
      "<body data-drag-region>\n<main data-drag-region>\n"
      "<img class=\"logo\" src=\"/logo.png\" alt=\"\" draggable=\"false\">\n<h1>";
  // Every text passes through the escaper; the same call handles the caller-supplied error below.
  append_html_escaped(html, t.heading, HtmlPlace::Attribute);
  html += "</h1>\n<p>";
  append_html_escaped(html, t.text, HtmlPlace::Attribute);
  html += "</p>\n";
  // The error shows only on the failed page and only when non-empty; other kinds ignore it. The
  // failed text ends with a colon that this paragraph completes.
  if (kind == StoppedPageKind::InstallFailed && !error.empty()) {
    html += "<p class=\"error\">";
    append_html_escaped(html, error, HtmlPlace::Attribute);
    html += "</p>\n";
  }
  if (!t.link.empty()) {
    // The setup page keeps the language; it asks the program where the install stands.
    html += "<a class=\"primary\" href=\"/index.html#lang=";
    html += l.tag;
    html += "\">";
    append_html_escaped(html, t.link, HtmlPlace::Attribute);
    html += "</a>\n";
  }
  html += "</main>\n</body>\n</html>\n";
  return html;
}

// A raw string literal has static storage, so the returned view stays valid; .error lets long
// unbroken failure text wrap.
std::string_view stopped_page_css() {
  return R"(html, body { height: 100%; margin: 0; }
body {
  display: flex; align-items: center; justify-content: center;
  background: var(--token-bg-app); color: var(--token-text-body);
  font: 15px/1.5 system-ui, sans-serif; user-select: none; cursor: default;
}
main { max-width: 480px; padding: 24px; text-align: center; }
.logo { width: 64px; height: 64px; }
h1 { font-size: 20px; margin: 12px 0 8px; }
p { margin: 0 0 12px; color: var(--token-text-muted); }
.error { color: var(--token-danger); word-break: break-word; }
.primary {
  display: inline-block; margin-top: 8px; padding: 10px 28px; border-radius: var(--token-radius-control);
  background: var(--token-primary); color: var(--token-text-on-accent);
  font-weight: var(--token-weight-control); text-decoration: none;
}
)";
}

}  // namespace movark::setup
