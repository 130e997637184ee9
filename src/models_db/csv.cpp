// The collection as CSV for spreadsheets, and CSV from spreadsheets as entries.
#include <algorithm>
#include <charconv>

#include "models_db/austausch.h"
#include "models_db/felder.h"
#include "models_db/intern/austausch_intern.h"
#include "models_db/text.h"

namespace models_db {

namespace {

// A default entry, from which csv_lesen takes the value of a choice it does not recognise; the row
// is dropped afterwards all the same.
const Eintrag STANDARD;

// Spreadsheets run a cell that begins like this as a formula; such values get an apostrophe in
// front, as spreadsheets write text themselves, and lose it again when read. A value that begins
// with an apostrophe gets one more, so reading gives back exactly what was written.
bool _formel_anfang(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r' || c == '\n' ||
           c == '\'';
}

// Spreadsheets skip leading blanks and line breaks before a formula, and take the full-width
// signs (＝＋－＠) for the plain ones.
bool _schutz_noetig(std::string_view wert) {
    if (wert.empty()) return false;
    // Tested before any blank is skipped: a tab, line break or apostrophe in front needs the
    // protection whatever follows. A plain space needs it just when a sign comes after the blanks,
    // so " =1" is protected and " a" is not.
    if (_formel_anfang(wert.front())) return true;
    for (;;) {
        if (!wert.empty() &&
            (wert.front() == ' ' || wert.front() == '\t' || wert.front() == '\r' ||
             wert.front() == '\n' || wert.front() == '\v' || wert.front() == '\f')) {
            wert.remove_prefix(1);
        } else if (wert.starts_with("\xC2\xA0")) {  // no-break space
            wert.remove_prefix(2);
        } else if (wert.starts_with("\xE3\x80\x80")) {  // ideographic space
            wert.remove_prefix(3);
        } else {
            break;
        }
    }
    // Nothing but blanks holds no formula.
    if (wert.empty()) return false;
    const char c = wert.front();
    if (c == '=' || c == '+' || c == '-' || c == '@') return true;
    for (const char* breit : {"\xEF\xBC\x9D", "\xEF\xBC\x8B", "\xEF\xBC\x8D", "\xEF\xBC\xA0"})
        if (wert.starts_with(breit)) return true;
    return false;
}

// Writes the form that _verlauf_lesen takes apart. Line breaks inside an item stay as they are;
// the reader joins the undated lines to the item before them. An empty date leaves a line that
// starts with the space.
std::string _verlauf_text(const std::vector<Verlaufszeile>& verlauf) {
    std::string text;
    for (std::size_t i = 0; i < verlauf.size(); ++i) {
        if (i > 0) text += '\n';
        text += verlauf[i].datum;
        text += ' ';
        text += verlauf[i].text;
    }
    return text;
}

// Nothing is escaped here, so an area name holding a comma or semicolon would be split by _teilen
// when read.
std::string _bereiche_text(const std::vector<std::string>& bereiche) {
    std::string text;
    for (std::size_t i = 0; i < bereiche.size(); ++i) {
        if (i > 0) text += ", ";
        text += bereiche[i];
    }
    return text;
}

// The apostrophe goes in first, so the choice of quoting looks at the text really written. With ;
// as separator, the value =1;"a" becomes "'=1;""a""". An empty value is written as nothing at all.
void _feld(std::string& aus, std::string_view wert, char trennzeichen) {
    std::string text;
    if (_schutz_noetig(wert)) text += '\'';
    text.append(wert);
    // find_first_of reads this as a C string, hence the zero at the end.
    const char besondere[] = {trennzeichen, '"', '\r', '\n', '\0'};
    const bool quoten = text.find_first_of(besondere) != std::string::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoten) {
        aus += text;
        return;
    }
    aus += '"';
    for (const char c : text) {
        if (c == '"') aus += '"';
        aus += c;
    }
    aus += '"';
}

// The value of a field as the CSV holds it: keys as stored, areas joined by ", ", dates ISO,
// the flags true/false, the history one "YYYY-MM-DD text" line per item.
std::string _wert(const Eintrag& e, const Feld& feld) {
    switch (feld.art) {
        case Feldart::id:
            return std::to_string(e.id);
        case Feldart::text:
        case Feldart::auswahl:
        case Feldart::datum:
            // feld.text is a pointer to a member of Eintrag and must be set for fields of these
            // three kinds, as feld.haken must be for flags.
            return e.*feld.text;
        case Feldart::bereiche:
            return _bereiche_text(e.bereiche);
        case Feldart::haken:
            return e.*feld.haken ? "true" : "false";
        case Feldart::verlauf:
            return _verlauf_text(e.verlauf);
    }
    return "";
}

// --- Reading ---

struct Satz {
    // The line where the record starts, counted from 1. Quoted line breaks can make the record run
    // over several lines.
    std::size_t zeile = 0;
    std::vector<std::string> felder;  // at most the first `hoechstens` fields
    // Can exceed felder.size(), so a wrong field count is noticed without storing every field.
    std::size_t anzahl = 0;           // all fields
    bool offen = false;               // a quoted field ran to the end of the text
};

// Goes through the text once, record by record. It holds a view, so the text must outlive it. pos_
// is the next unread byte and zeile_ its line; line breaks are consumed in _zeilenende alone,
// which keeps the two in step.
class Leser {
  public:
    Leser(std::string_view text, char trenner) : text_(text), trenner_(trenner) {}

    // Returns false once the text is used up. A blank line is a record with one empty field, while
    // a line break at the very end adds no record. With hoechstens 2, the line a,b,c gives two
    // stored fields and anzahl 3. satz is reset first, so the caller may move its fields away.
    bool naechster(Satz& satz, std::size_t hoechstens) {
        if (pos_ >= text_.size()) return false;
        satz = Satz{};
        satz.zeile = zeile_;
        while (true) {
            std::string feld;
            _feld_lesen(feld, satz.offen);
            if (satz.felder.size() < hoechstens) satz.felder.push_back(std::move(feld));
            ++satz.anzahl;
            if (pos_ < text_.size() && text_[pos_] == trenner_) {
                // Going round again even at the end of the text lets "a," count as two fields, the
                // second one empty.
                ++pos_;
                continue;
            }
            _zeilenende();
            return true;
        }
    }

  private:
    // Consumes a line break at pos_; true when there was one.
    bool _zeilenende() {
        if (pos_ >= text_.size()) return false;
        // CR LF counts as one line break, otherwise the line numbers in the messages would run
        // ahead.
        if (text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        } else if (text_[pos_] == '\n') {
            ++pos_;
        } else {
            return false;
        }
        ++zeile_;
        return true;
    }

    // Stops at the separator, line break or end of text without consuming it; naechster relies on
    // that to tell what comes next. A quote has a meaning just at the start of a field: a"b is
    // kept as it stands, and "ab"c gives abc.
    void _feld_lesen(std::string& feld, bool& offen) {
        if (pos_ < text_.size() && text_[pos_] == '"') {
            ++pos_;
            while (true) {
                if (pos_ >= text_.size()) {
                    // The open field has swallowed the rest of the text, so this record is the
                    // last one.
                    offen = true;
                    return;
                }
                const char c = text_[pos_];
                if (c == '"') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                        feld += '"';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                // Line breaks inside quotes are kept exactly as written. _zeilenende consumes them
                // so that zeile_ goes on counting.
                if (c == '\r' || c == '\n') {
                    const std::size_t anfang = pos_;
                    _zeilenende();
                    feld.append(text_.substr(anfang, pos_ - anfang));
                    continue;
                }
                feld += c;
                ++pos_;
            }
        }
        // Unquoted, or what follows a closing quote before the separator (kept, as spreadsheets
        // do).
        const std::size_t anfang = pos_;
        while (pos_ < text_.size() && text_[pos_] != trenner_ && text_[pos_] != '\r' &&
               text_[pos_] != '\n')
            ++pos_;
        feld.append(text_.substr(anfang, pos_ - anfang));
    }

    std::string_view text_;
    char trenner_;
    std::size_t pos_ = 0;
    std::size_t zeile_ = 1;
};

// The separator the header row uses most, outside quotes.
char _trenner(std::string_view text) {
    std::size_t komma = 0, semikolon = 0, tab = 0;
    bool in_quote = false;
    for (const char c : text) {
        // A doubled quote switches twice and so changes nothing.
        if (c == '"') in_quote = !in_quote;
        if (in_quote) continue;
        if (c == '\r' || c == '\n') break;
        komma += c == ',';
        semikolon += c == ';';
        tab += c == '\t';
    }
    // The comma wins a tie with either of the others, and the semicolon wins one with the tab. The
    // header id;a,b;c has two semicolons against one comma and gives the semicolon. A header with
    // one column has no separator and gives the comma.
    if (semikolon > komma && semikolon >= tab) return ';';
    if (tab > komma && tab > semikolon) return '\t';
    return ',';
}

// Undoes what _feld put in front. The apostrophe goes just when the rest would have needed it: '=1
// becomes =1, but 'abc typed by hand stays. A lone apostrophe is written as two and comes back as
// one.
std::string _ohne_schutz(std::string wert) {
    if (wert.size() >= 2 && wert.front() == '\'' &&
        _schutz_noetig(std::string_view(wert).substr(1)))
        wert.erase(0, 1);
    return wert;
}

// A blank cell means false. An unknown word gives no value, and csv_lesen then rejects the row.
std::optional<bool> _wahrheit(std::string_view text) {
    const std::string t = klein(trimmen_sicht(text));
    for (const char* nein : {"", "false", "falsch", "nein", "no", "0"})
        if (t == nein) return false;
    for (const char* ja : {"true", "wahr", "ja", "yes", "1", "x"})
        if (t == ja) return true;
    return std::nullopt;
}

// Checks the shape and not the calendar: 2024-99-99 passes. After the ten characters the line must
// end or go on with a space.
bool _ist_iso_anfang(std::string_view zeile) {
    if (zeile.size() < 10 || (zeile.size() > 10 && zeile[10] != ' ')) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        const bool strich = i == 4 || i == 7;
        if (strich ? zeile[i] != '-' : (zeile[i] < '0' || zeile[i] > '9')) return false;
    }
    return true;
}

// "YYYY-MM-DD text" lines; a line without a date in front continues the line before it.
std::vector<Verlaufszeile> _verlauf_lesen(std::string_view text) {
    std::vector<Verlaufszeile> verlauf;
    // Without this the loop would turn an empty cell into one empty item.
    if (text.empty()) return verlauf;
    std::size_t pos = 0;
    while (true) {
        std::size_t ende = text.find_first_of("\r\n", pos);
        const std::string_view zeile =
            text.substr(pos, ende == std::string_view::npos ? std::string_view::npos : ende - pos);
        if (_ist_iso_anfang(zeile)) {
            // The date takes places 0 to 9 and the space place 10, so the text starts at 11.
            verlauf.push_back({std::string(zeile.substr(0, 10)),
                               std::string(zeile.size() > 10 ? zeile.substr(11) : "")});
        } else if (verlauf.empty()) {
            // Text before the first date becomes an item without a date. The one space dropped
            // here is the one _verlauf_text writes after an empty date.
            verlauf.push_back({"", std::string(zeile.starts_with(' ') ? zeile.substr(1) : zeile)});
        } else {
            verlauf.back().text += '\n';
            verlauf.back().text += zeile;
        }
        if (ende == std::string_view::npos) break;
        pos =
            ende + (text[ende] == '\r' && ende + 1 < text.size() && text[ende + 1] == '\n' ? 2 : 1);
    }
    return verlauf;
}

// Areas as the export joins them (", "); a semicolon also separates, as people type it.
std::vector<std::string_view> _teilen(std::string_view text) {
    std::vector<std::string_view> teile;
    std::size_t anfang = 0;
    // Running up to text.size() treats the end as a separator, which adds the last part. "a, b;c"
    // gives "a", " b" and "c"; blanks and empty parts are left to the caller.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',' || text[i] == ';') {
            teile.push_back(text.substr(anfang, i - anfang));
            anfang = i + 1;
        }
    }
    return teile;
}

// Returns 0 for whatever is no positive number: blank, 12a, -3 or a value too large for long long.
// csv_lesen keeps such a row, with the id 0.
long long _id(std::string_view text) {
    const std::string_view t = trimmen_sicht(text);
    long long id = 0;
    const auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), id);
    if (fehler != std::errc{} || ende != t.data() + t.size() || id <= 0) return 0;
    return id;
}

}  // namespace

// Header and rows walk FELDER in the same order, which keeps values under their keys. csv_lesen
// finds the columns by key, so their order may change in between. An empty collection gives the
// header alone.
std::string csv_text(const std::vector<Eintrag>& eintraege, char trennzeichen) {
    std::string aus = "\xef\xbb\xbf";
    for (const Feld& feld : FELDER) {
        // Compares addresses to find the first column, so the loop must go by reference; a copy
        // would never match.
        if (&feld != &FELDER.front()) aus += trennzeichen;
        aus += feld.schluessel;
    }
    aus += "\r\n";
    for (const auto& e : eintraege) {
        for (const Feld& feld : FELDER) {
            if (&feld != &FELDER.front()) aus += trennzeichen;
            _feld(aus, _wert(e, feld), trennzeichen);
        }
        aus += "\r\n";
    }
    return aus;
}

// Converts the text to UTF-8, finds the header and then reads row by row. A file that cannot be
// used sets unlesbar and returns no entries. A bad row costs just itself: it is counted and
// reported, and reading goes on.
Eingelesen csv_lesen(std::string_view roh) {
    Eingelesen ergebnis;
    if (intern::utf16(roh)) {
        ergebnis.unlesbar = Unlesbar::utf16;
        return ergebnis;
    }
    std::vector<std::size_t> ersetzt;
    // leser and its views point into this string, so it has to stay alive and unchanged until the
    // last row is read.
    const std::string text = intern::als_utf8(roh, &ersetzt);
    intern::ersetzte_melden(ergebnis, ersetzt);
    Leser leser(text, _trenner(text));

    // Header: the column of each key (first occurrence), the rest ignored.
    constexpr std::size_t SPALTEN_HOECHSTENS = 1024;
    Satz kopf;
    bool kopf_gefunden = false;
    // Skips blank rows above the header. When the loop ends without a header, kopf holds a blank
    // row or nothing, which the checks below sort out.
    while (!kopf_gefunden && leser.naechster(kopf, SPALTEN_HOECHSTENS))
        kopf_gefunden = !std::all_of(kopf.felder.begin(), kopf.felder.end(),
                                     [](const std::string& f) { return trimmen_sicht(f).empty(); });
    std::vector<const Feld*> feld_in(kopf.felder.size(), nullptr);
    std::vector<const Feld*> gesehen;
    for (std::size_t s = 0; s < kopf.felder.size(); ++s) {
        const Feld* feld = feld_von(klein(trimmen_sicht(kopf.felder[s])));
        if (!feld || std::find(gesehen.begin(), gesehen.end(), feld) != gesehen.end()) continue;
        gesehen.push_back(feld);
        feld_in[s] = feld;
    }
    const bool bekannt = !gesehen.empty();
    // Asked before the check for known columns, as a blank file has none of those either and would
    // get the wrong reason.
    if (!kopf_gefunden) {
        ergebnis.unlesbar = Unlesbar::leer;
        return ergebnis;
    }
    if (!bekannt) {
        ergebnis.unlesbar = Unlesbar::keine_spalte;
        return ergebnis;
    }

    Satz satz;
    // One field more than the header has is enough to store, since a longer row is rejected by its
    // anzahl anyway.
    while (leser.naechster(satz, kopf.anzahl + 1)) {
        if (!satz.offen &&
            std::all_of(satz.felder.begin(), satz.felder.end(),
                        [](const std::string& f) { return trimmen_sicht(f).empty(); }))
            continue;  // blank rows, as spreadsheets leave them at the end
        // The blank-row test above leaves out open quotes, so a stray quote at the end is reported
        // instead of being taken for an empty row.
        if (satz.offen) {
            intern::melden(ergebnis,
                           intern::meldung(Importmeldung::Art::anfuehrung_offen, satz.zeile));
            continue;
        }
        // With a field too many or too few it is unclear which value belongs to which column, so
        // the whole row is dropped.
        if (satz.anzahl != kopf.anzahl) {
            Importmeldung m = intern::meldung(Importmeldung::Art::feldzahl, satz.zeile);
            m.anzahl = satz.anzahl;
            m.erwartet = kopf.anzahl;
            intern::melden(ergebnis, std::move(m));
            continue;
        }
        // Tested before adding, so exactly the permitted number of entries passes. The next row of
        // the right length throws away all entries and messages gathered so far, even if its
        // values would have failed.
        if (ergebnis.eintraege.size() == IMPORT_EINTRAEGE_HOECHSTENS) {
            ergebnis = Eingelesen{};
            ergebnis.unlesbar = Unlesbar::zu_viele;
            return ergebnis;
        }

        Eintrag e;
        std::optional<Importmeldung> fehler;
        // An unreadable date costs only that date: the row comes in without it.
        std::vector<Importmeldung> ohne_datum;
        // Keeps the first bad value of a row, so that a row with several counts once in
        // fehlerhaft.
        auto ungueltig = [&](const Feld& feld, std::string_view wert) {
            if (!fehler)
                fehler = intern::meldung(Importmeldung::Art::ungueltig, satz.zeile,
                                         std::string(feld.schluessel), intern::kurz(wert));
        };
        for (std::size_t s = 0; s < satz.felder.size() && s < feld_in.size(); ++s) {
            if (!feld_in[s]) continue;
            const Feld& feld = *feld_in[s];
            // The field may be moved out because naechster resets satz. getrimmt and the parts
            // from _teilen point into wert, so wert itself must not be moved from.
            const std::string wert = _ohne_schutz(std::move(satz.felder[s]));
            const std::string_view getrimmt = trimmen_sicht(wert);
            switch (feld.art) {
                case Feldart::id:
                    e.id = _id(wert);
                    break;
                case Feldart::text:
                    e.*feld.text = wert;
                    break;
                case Feldart::auswahl: {
                    // A blank cell leaves the default that Eintrag brings along.
                    if (getrimmt.empty()) break;
                    auto schluessel = kanonisch(feld, wert);
                    if (!schluessel) ungueltig(feld, wert);
                    e.*feld.text = schluessel ? std::move(*schluessel) : STANDARD.*feld.text;
                    break;
                }
                case Feldart::bereiche:
                    for (std::string_view teil : _teilen(wert)) {
                        // Passes over empty parts, so "a,,b" gives two areas and no error.
                        if (trimmen_sicht(teil).empty()) continue;
                        if (auto b = kanonisch(feld, teil))
                            e.bereiche.push_back(std::move(*b));
                        else
                            ungueltig(feld, teil);
                    }
                    break;
                case Feldart::datum: {
                    std::string iso = deutsch_zu_iso(wert);
                    // An empty result from a cell that is not blank means the date could not be
                    // read; a blank cell brings no message.
                    if (iso.empty() && !getrimmt.empty())
                        ohne_datum.push_back(
                            intern::meldung(Importmeldung::Art::datum_weggelassen, satz.zeile,
                                            std::string(feld.schluessel), intern::kurz(wert)));
                    e.*feld.text = std::move(iso);
                    break;
                }
                case Feldart::haken: {
                    const auto wahr = _wahrheit(wert);
                    if (!wahr) ungueltig(feld, wert);
                    e.*feld.haken = wahr.value_or(false);
                    break;
                }
                case Feldart::verlauf:
                    e.verlauf = _verlauf_lesen(wert);
                    break;
            }
        }
        // A dropped row takes its notes about dates with it, since they speak of a row that came
        // in.
        if (fehler) {
            intern::melden(ergebnis, std::move(*fehler));
            continue;
        }
        // Does not go through melden, which would count the row as faulty although it is imported.
        for (auto& m : ohne_datum)
            if (ergebnis.meldungen.size() < MELDUNGEN_HOECHSTENS)
                ergebnis.meldungen.push_back(std::move(m));
        ergebnis.eintraege.emplace_back(satz.zeile, std::move(e));
    }
    return ergebnis;
}

}  // namespace models_db
