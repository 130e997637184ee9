// The interface's text table and the current interface language.
#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <string_view>
#include <utility>

#include "texte/texte.h"

namespace models_db {
struct Einwilligungsluecke;
}

namespace kadrona {

// Sets the language of both text tables, the interface's and the culling engine's:
// "en" if code is exactly "en", otherwise "de". A change is announced through sprachwechsel().
void set_sprache(std::string_view code);
std::string sprache();
// Loads Qt's own translations for the current language; set_sprache does it once a
// QApplication exists, the start calls it right after creating one.
void qt_sprache_laden();

const texte::Tabelle& texttabelle();

// Announces a new interface language. Every part of the window relabels itself on it; windows
// that take their texts when they open are not connected.
class Sprachwechsel : public QObject {
    Q_OBJECT
  signals:
    void gewechselt();
};
Sprachwechsel& sprachwechsel();

// Runs relabel at every language switch while kontext lives.
template <class F>
QMetaObject::Connection beim_sprachwechsel(const QObject* kontext, F&& relabel) {
    return QObject::connect(&sprachwechsel(), &Sprachwechsel::gewechselt, kontext,
                            std::forward<F>(relabel));
}

// Without values the text comes back untouched (doubled braces stay doubled).
std::string T(std::string_view schluessel);
std::string T(std::string_view schluessel, const texte::Werte& werte);

// The same as QString, for widgets.
QString QT(std::string_view schluessel);
QString QT(std::string_view schluessel, const texte::Werte& werte);

// UTF-8 text of a QString, for named values.
std::string u8(const QString& text);

// What an entry lacks for a nude shoot, named by the labels of its two boxes.
std::string einwilligung_was(const models_db::Einwilligungsluecke& luecke);

}  // namespace kadrona
