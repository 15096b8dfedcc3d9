// The head of every page the program writes.
#include "render/html/HtmlPage.h"

#include "render/html/HtmlText.h"

namespace accelprops {

void openPage(std::string& page, std::string_view title, std::string_view style,
              std::string_view scriptHash) {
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
    page += style;
    page += "\n</style>\n</head>\n<body>\n<main>\n";
}

} // namespace accelprops
