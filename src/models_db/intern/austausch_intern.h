// Helpers shared by the exchange formats: escaping and folding of content lines, name-based
// UUIDs, UTC stamps and the decoding of imported text.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "models_db/austausch.h"
#include "texte/texte.h"

namespace models_db::intern {

// A TEXT value of vCard and iCalendar: backslash, comma and semicolon escaped, line breaks
// (LF, CRLF, CR) as \n; other control characters, which neither format allows, are dropped.
std::string text_maskieren(std::string_view text);
// Undoes the escapes (\n and \N give a line break; any other escaped character stands for itself).
std::string text_demaskieren(std::string_view text);
// Splits at separators that are not escaped; the parts stay escaped.
std::vector<std::string_view> teilen_unmaskiert(std::string_view text, char trenner);

// Appends the content line, folded to at most 75 octets a line without splitting a UTF-8
// character, each line ended by CRLF.
void zeile_anhaengen(std::string& aus, std::string_view zeile);

std::array<std::uint8_t, 20> sha1(std::string_view daten);
// RFC 4122 version 5 UUID of the name in the namespace, lower-case hex with hyphens.
std::string uuid_v5(const std::array<std::uint8_t, 16>& namensraum, std::string_view name);

// "YYYYMMDDTHHMMSSZ"
std::string utc_stempel(std::chrono::system_clock::time_point zeitpunkt);

// UTF-8 without a leading byte-order mark. With the mark, or when valid multi-byte sequences
// outnumber the bytes that fit none, the text is UTF-8 and such bytes become U+FFFD; else it is
// taken as Windows-1252. ersetzt (when given) gets the number of each line (1 = first) where a
// byte became U+FFFD, once per line.
std::string als_utf8(std::string_view text, std::vector<std::size_t>* ersetzt = nullptr);
// A note per line that did not decode (Importmeldung::Art::nicht_utf8); the rows stay imported.
void ersetzte_melden(Eingelesen& ergebnis, const std::vector<std::size_t>& zeilen);
// The text begins with a UTF-16 byte-order mark (not read: refused).
bool utf16(std::string_view text);

// A value from the file for a message: shortened, control characters as spaces.
std::string kurz(std::string_view wert);

Importmeldung meldung(Importmeldung::Art art, std::size_t zeile, std::string spalte = {},
                      std::string wert = {});

// Counts a faulty row or card and keeps its message while the list has room.
void melden(Eingelesen& ergebnis, Importmeldung meldung);

// A text of the exchange formats' table in the language.
std::string austausch_text(std::string_view sprache, std::string_view schluessel,
                           const texte::Werte& werte = {});

}  // namespace models_db::intern
