// The culling engine's own text table: reasons, hints, problem lines and failure names.
#pragma once

#include <string>
#include <string_view>

#include "texte/texte.h"

namespace culling {

// "en" if code is exactly "en", otherwise "de". Safe to call while measuring threads read texts.
void set_sprache(std::string_view code);
std::string sprache();

const texte::Tabelle& texttabelle();

// Without values the text comes back untouched (doubled braces stay doubled).
std::string T(std::string_view schluessel);
std::string T(std::string_view schluessel, const texte::Werte& werte);
// The same in a given language, for results that keep the language of their run.
std::string text_in(std::string_view sprache, std::string_view schluessel,
                    const texte::Werte& werte = {});

}  // namespace culling
