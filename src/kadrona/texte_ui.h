// The interface's text table and the current interface language.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "texte/texte.h"

namespace kadrona {

// Sets the language of both text tables, the interface's and the culling engine's:
// "en" if code is exactly "en", otherwise "de".
void set_sprache(std::string_view code);
std::string sprache();
// Loads Qt's own translations for the current language; set_sprache does it once a
// QApplication exists, the start calls it right after creating one.
void qt_sprache_laden();

const texte::Tabelle& TEXTE();

// Without values the text comes back untouched (doubled braces stay doubled).
std::string T(std::string_view schluessel);
std::string T(std::string_view schluessel, const texte::Werte& werte);

// The same as QString, for widgets.
QString QT(std::string_view schluessel);
QString QT(std::string_view schluessel, const texte::Werte& werte);

// UTF-8 text of a QString, for named values.
std::string u8(const QString& text);

}  // namespace kadrona
