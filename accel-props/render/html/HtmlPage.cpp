// The head of every page the program writes.
#include "render/html/HtmlPage.h"

#include "render/html/HtmlText.h"

namespace accelprops {
namespace {

// The layout that every page shares, on the colours' custom properties.
constexpr const char* kSharedStyle = R"(*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--fg);font:16px/1.5 system-ui,sans-serif}
main{max-width:80rem;margin:0 auto;padding:1rem}
h1{font-size:1.5rem;margin:0 0 .75rem}
h2{font-size:1.2rem;margin:1.75rem 0 .5rem}
)";

} // namespace

void openPage(std::string& page, std::string_view title, std::string_view colours,
              std::string_view style, std::string_view scriptHash) {
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<meta name=\"color-scheme\" content=\"light dark\">\n";
    page += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; ";
    if (!scriptHash.empty()) {
        page += "script-src '";
        page += scriptHash;
        page += "'; ";
    }
    page += "base-uri 'none'; form-action 'none'\">\n<title>";
    appendHtmlText(page, title);
    page += "</title>\n<style>\n";
    page += colours;
    page += "\n";
    page += kSharedStyle;
    page += style;
    page += "\n</style>\n</head>\n<body>\n<main>\n";
}

} // namespace accelprops
