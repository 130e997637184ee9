// Contacts as vCard 4.0 (RFC 6350) for address books; vCard 3.0 and 4.0 read back as entries.
#include <algorithm>
#include <cctype>
#include <optional>

#include "models_db/austausch.h"
#include "models_db/felder.h"
#include "models_db/intern/austausch_intern.h"
#include "models_db/text.h"

namespace models_db {

namespace {

// The text field a vCard property carries (FELDER names it).
consteval const Feld& _feld(std::string_view eigenschaft) {
    for (const Feld& f : FELDER)
        if (f.vcard == eigenschaft && f.text) return f;
    throw "no text field for this property";
}

constexpr const Feld& NAME = _feld("N");
constexpr const Feld& NICKNAME = _feld("NICKNAME");
constexpr const Feld& URL = _feld("URL");
constexpr const Feld& ADR = _feld("ADR");
constexpr const Feld& NOTE = _feld("NOTE");

// The portal has no standard property; without it a card read back would not be recognised as
// the entry it came from.
constexpr std::string_view PORTAL_EIGENSCHAFT = "X-KADRONA-PORTAL";

// Whether a name can be split into given and family name at its last space: two or more words
// of letters only, the last not preceded by a lower-case particle ("von", "de"), which would
// belong to the family name.
bool _teilbar(std::string_view name) {
    const std::size_t leer = name.rfind(' ');
    if (leer == std::string_view::npos) return false;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80 && !std::isalpha(b) && c != ' ' && c != '-' && c != '\'' && c != '.')
            return false;
    }
    const std::string_view vorn = trimmen_sicht(name.substr(0, leer));
    const std::size_t davor = vorn.rfind(' ');
    const std::string_view partikel =
        davor == std::string_view::npos ? std::string_view{} : vorn.substr(davor + 1);
    return partikel.empty() || !std::islower(static_cast<unsigned char>(partikel.front()));
}

// N: "family;given;;;": "Vorname Nachname" split at the last space, else all given name.
std::string _n_wert(std::string_view name) {
    using intern::text_maskieren;
    if (!_teilbar(name)) return ";" + text_maskieren(name) + ";;;";
    const std::size_t leer = name.rfind(' ');
    return text_maskieren(trimmen_sicht(name.substr(leer + 1))) + ";" +
           text_maskieren(trimmen_sicht(name.substr(0, leer))) + ";;;";
}

std::string _prodid(std::string_view sprache) {
    return std::string("PRODID:-//Ovrenta//Kadrona 1.0//") + (sprache == "en" ? "EN" : "DE");
}

// A URI value: not TEXT, so nothing is escaped; control characters cannot be part of it.
std::string _uri(std::string_view text) {
    std::string aus;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) aus += c;
    return aus;
}

// --- Reading ---

struct Eigenschaft {
    std::string name;  // upper case, without group
    std::vector<std::string> parameter;
    std::string_view wert;
};

std::string _gross(std::string_view text) {
    std::string aus(text);
    for (char& c : aus)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return aus;
}

// "group.NAME;PARAM=x;PARAM="a:b":value"; no value when the line has no colon.
std::optional<Eigenschaft> _eigenschaft(std::string_view zeile) {
    bool in_quote = false;
    std::size_t doppelpunkt = std::string_view::npos;
    for (std::size_t i = 0; i < zeile.size(); ++i) {
        if (zeile[i] == '"') in_quote = !in_quote;
        if (!in_quote && zeile[i] == ':') {
            doppelpunkt = i;
            break;
        }
    }
    if (doppelpunkt == std::string_view::npos) return std::nullopt;
    Eigenschaft e;
    e.wert = zeile.substr(doppelpunkt + 1);
    const std::string_view kopf = zeile.substr(0, doppelpunkt);
    std::size_t anfang = 0;
    in_quote = false;
    bool erstes = true;
    for (std::size_t i = 0; i <= kopf.size(); ++i) {
        if (i < kopf.size() && kopf[i] == '"') in_quote = !in_quote;
        if (i < kopf.size() && (in_quote || kopf[i] != ';')) continue;
        const std::string_view teil = kopf.substr(anfang, i - anfang);
        if (erstes) {
            const std::size_t punkt = teil.rfind('.');
            e.name = _gross(punkt == std::string_view::npos ? teil : teil.substr(punkt + 1));
            erstes = false;
        } else {
            e.parameter.push_back(_gross(teil));
        }
        anfang = i + 1;
    }
    return e;
}

// The encoding a parameter list names, when it is one this reader does not decode.
std::optional<std::string> _fremde_kodierung(const std::vector<std::string>& parameter) {
    for (const auto& p : parameter) {
        if (p == "QUOTED-PRINTABLE" || p == "BASE64" || p == "B") return p;
        if (p.starts_with("ENCODING=")) {
            std::string wert = p.substr(9);
            std::erase(wert, '"');
            if (wert != "8BIT") return wert;
        }
    }
    return std::nullopt;
}

struct Karte {
    std::size_t zeile = 0;
    std::string uid;
    std::optional<std::string> portal;
    std::optional<std::string> fn;
    std::optional<std::string> n;
    std::optional<std::string> nickname;
    std::optional<std::string> url;
    std::optional<std::string> ort;
    std::vector<std::string> notizen;
    std::optional<Importmeldung> fehler;
};

std::string _trim(std::string_view text) { return trimmen(text); }

Eintrag _eintrag(const Karte& k) {
    Eintrag e;
    std::string& portalname = e.*NICKNAME.text;
    std::string& name = e.*NAME.text;
    if (k.nickname) {
        const auto namen = intern::teilen_unmaskiert(*k.nickname, ',');
        portalname = _trim(intern::text_demaskieren(namen.front()));
    }
    // Family; given; additional; prefixes; suffixes -> "given additional family".
    std::string aus_n;
    if (k.n) {
        const auto teile = intern::teilen_unmaskiert(*k.n, ';');
        for (std::size_t i : {1u, 2u, 0u}) {
            if (i >= teile.size()) continue;
            std::string teil = _trim(intern::text_demaskieren(teile[i]));
            std::replace(teil.begin(), teil.end(), ',', ' ');
            if (teil.empty()) continue;
            if (!aus_n.empty()) aus_n += ' ';
            aus_n += teil;
        }
    }
    if (k.fn) {
        name = _trim(intern::text_demaskieren(*k.fn));
        if (name == OHNE_NAMEN) name.clear();
        // Earlier versions wrote FN as "Name (Portalname)"; the portal name has its own field.
        const std::string klammer = " (" + portalname + ")";
        if (!portalname.empty() && name.size() > klammer.size() && name.ends_with(klammer))
            name = _trim(name.substr(0, name.size() - klammer.size()));
        // A card of an entry without a name carries the portal name as FN and an empty N.
        if (k.n && aus_n.empty() && !portalname.empty() && name == portalname) name.clear();
    } else {
        name = aus_n;
    }
    if (k.portal) e.portal = _trim(intern::text_demaskieren(*k.portal));
    if (k.url) e.*URL.text = _trim(intern::text_demaskieren(*k.url));
    if (k.ort) e.*ADR.text = *k.ort;
    for (std::size_t i = 0; i < k.notizen.size(); ++i) {
        if (i > 0) e.*NOTE.text += '\n';
        e.*NOTE.text += k.notizen[i];
    }
    return e;
}

}  // namespace

std::string vcard_text(const std::vector<Eintrag>& eintraege, const Exportkopf& kopf) {
    using intern::text_maskieren;
    using intern::zeile_anhaengen;
    std::string aus;
    std::string rev = "REV:";
    rev += intern::utc_stempel(kopf.stand);
    for (const auto& e : eintraege) {
        zeile_anhaengen(aus, "BEGIN:VCARD");
        zeile_anhaengen(aus, "VERSION:4.0");
        zeile_anhaengen(aus, _prodid(kopf.sprache));
        zeile_anhaengen(aus, "UID:" + vcard_uid(kopf.kennung, e.id));
        // An address book shows FN: the name, or the portal name only when there is no name.
        const auto name = trimmen_sicht(e.*NAME.text);
        const auto nick = trimmen_sicht(e.*NICKNAME.text);
        zeile_anhaengen(aus, "FN:" + text_maskieren(!name.empty()   ? std::string(name)
                                                    : !nick.empty() ? std::string(nick)
                                                                    : anzeigename(e)));
        zeile_anhaengen(aus, "N:" + _n_wert(name));
        if (!nick.empty()) zeile_anhaengen(aus, "NICKNAME:" + text_maskieren(nick));
        if (const auto portal = trimmen_sicht(e.portal); !portal.empty())
            zeile_anhaengen(aus, std::string(PORTAL_EIGENSCHAFT) + ":" + text_maskieren(portal));
        if (const std::string url = profil_adresse(e.*URL.text); !url.empty())
            zeile_anhaengen(aus, "URL:" + _uri(url));
        if (const auto ort = trimmen_sicht(e.*ADR.text); !ort.empty())
            zeile_anhaengen(aus, "ADR:;;;" + text_maskieren(ort) + ";;;");
        if (!(e.*NOTE.text).empty()) zeile_anhaengen(aus, "NOTE:" + text_maskieren(e.*NOTE.text));
        // The labels of every field the table gives to CATEGORIES (status, then the areas).
        std::string kategorien = "CATEGORIES:";
        bool erste = true;
        auto kategorie = [&](std::string_view text) {
            if (!erste) kategorien += ',';
            erste = false;
            kategorien += text_maskieren(text);
        };
        for (const Feld& feld : FELDER) {
            if (feld.vcard != "CATEGORIES") continue;
            if (feld.art == Feldart::auswahl)
                kategorie(label(*feld.labels, e.*feld.text, kopf.sprache));
            if (feld.art == Feldart::bereiche)
                for (const auto& b : e.bereiche) kategorie(label(*feld.labels, b, kopf.sprache));
        }
        zeile_anhaengen(aus, kategorien);
        zeile_anhaengen(aus, rev);
        zeile_anhaengen(aus, "END:VCARD");
    }
    return aus;
}

namespace {

// Writers fold long lines at a byte count, sometimes inside a UTF-8 character. The bytes that
// continue such a character are moved in front of the fold, so that the encoding is decided on
// whole characters; the lines keep their numbers and unfold to the same text.
std::string _faltung_vor_zeichen(std::string_view roh) {
    std::string aus(roh);
    for (std::size_t i = 0; i < aus.size(); ++i) {
        if (aus[i] != '\n' || i + 1 >= aus.size() || (aus[i + 1] != ' ' && aus[i + 1] != '\t'))
            continue;
        const std::size_t umbruch = i > 0 && aus[i - 1] == '\r' ? i - 1 : i;
        if (umbruch == 0 || static_cast<unsigned char>(aus[umbruch - 1]) < 0x80) continue;
        std::size_t ende = i + 2;
        while (ende < aus.size() && ende < i + 5 &&
               (static_cast<unsigned char>(aus[ende]) & 0xc0) == 0x80)
            ++ende;
        const std::size_t n = ende - (i + 2);
        if (n == 0) continue;
        // "<lead>\r\n <cont>" -> "<lead><cont>\r\n "
        std::rotate(aus.begin() + static_cast<std::ptrdiff_t>(umbruch),
                    aus.begin() + static_cast<std::ptrdiff_t>(i + 2),
                    aus.begin() + static_cast<std::ptrdiff_t>(ende));
        i = umbruch + n + (i - umbruch) + 1;
    }
    return aus;
}

}  // namespace

Eingelesen vcard_lesen(std::string_view roh) {
    Eingelesen ergebnis;
    if (intern::utf16(roh)) {
        ergebnis.unlesbar = Unlesbar::utf16;
        return ergebnis;
    }
    std::vector<std::size_t> ersetzt;
    const std::string text = intern::als_utf8(_faltung_vor_zeichen(roh), &ersetzt);
    intern::ersetzte_melden(ergebnis, ersetzt);
    std::optional<Karte> karte;
    bool karte_gesehen = false;

    auto abschliessen = [&](Karte& k) {
        if (k.fehler) {
            intern::melden(ergebnis, std::move(*k.fehler));
            return true;
        }
        if (ergebnis.eintraege.size() == IMPORT_EINTRAEGE_HOECHSTENS) return false;
        ergebnis.eintraege.emplace_back(k.zeile, _eintrag(k));
        ergebnis.uids.push_back(k.uid);
        return true;
    };
    auto fehler = [](Karte& k, Importmeldung m) {
        if (!k.fehler) k.fehler = std::move(m);
    };

    // Unfolding: a line that begins with a space or a tab continues the line before it.
    std::string logisch;
    std::size_t logisch_zeile = 0;
    auto verarbeiten = [&]() -> bool {
        const std::string_view zeile = logisch;
        if (trimmen_sicht(zeile).empty()) return true;
        const auto eig = _eigenschaft(zeile);
        if (eig && eig->name == "BEGIN" && _gross(trimmen_sicht(eig->wert)) == "VCARD") {
            if (karte) {
                fehler(*karte, intern::meldung(Importmeldung::Art::karte_offen, karte->zeile));
                if (!abschliessen(*karte)) return false;
            }
            karte = Karte{};
            karte->zeile = logisch_zeile;
            karte_gesehen = true;
            return true;
        }
        if (!karte) return true;  // text between cards
        if (!eig) {
            Importmeldung m = intern::meldung(Importmeldung::Art::zeile_unlesbar, karte->zeile);
            m.anzahl = logisch_zeile;
            fehler(*karte, std::move(m));
            return true;
        }
        if (eig->name == "END" && _gross(trimmen_sicht(eig->wert)) == "VCARD") {
            const bool weiter = abschliessen(*karte);
            karte.reset();
            return weiter;
        }
        static const std::vector<std::string> GELESEN = {
            "FN", "N", "NICKNAME", "URL", "NOTE", "ADR", "UID", std::string(PORTAL_EIGENSCHAFT)};
        if (eig->name == "VERSION") {
            const std::string version(trimmen_sicht(eig->wert));
            if (version != "3.0" && version != "4.0")
                fehler(*karte, intern::meldung(Importmeldung::Art::version, karte->zeile, "VERSION",
                                               intern::kurz(version)));
            return true;
        }
        if (std::find(GELESEN.begin(), GELESEN.end(), eig->name) == GELESEN.end()) return true;
        if (auto kodierung = _fremde_kodierung(eig->parameter)) {
            fehler(*karte, intern::meldung(Importmeldung::Art::kodierung, karte->zeile, eig->name,
                                           intern::kurz(*kodierung)));
            return true;
        }
        const std::string wert(eig->wert);
        if (eig->name == "FN" && !karte->fn) karte->fn = wert;
        if (eig->name == "UID" && karte->uid.empty()) karte->uid = _trim(wert);
        if (eig->name == PORTAL_EIGENSCHAFT && !karte->portal) karte->portal = wert;
        if (eig->name == "N" && !karte->n) karte->n = wert;
        if (eig->name == "NICKNAME" && !karte->nickname) karte->nickname = wert;
        if (eig->name == "URL" && !karte->url) karte->url = wert;
        if (eig->name == "NOTE") karte->notizen.push_back(intern::text_demaskieren(wert));
        if (eig->name == "ADR" && !karte->ort) {
            // PO box; extended; street; locality; region; code; country
            const auto teile = intern::teilen_unmaskiert(wert, ';');
            if (teile.size() > 3) {
                std::string ort = _trim(intern::text_demaskieren(teile[3]));
                if (!ort.empty()) karte->ort = std::move(ort);
            }
        }
        return true;
    };

    std::size_t pos = 0, zeile = 1;
    bool weiter = true;
    while (weiter && pos < text.size()) {
        std::size_t ende = text.find_first_of("\r\n", pos);
        if (ende == std::string::npos) ende = text.size();
        const std::string_view physisch(text.data() + pos, ende - pos);
        if (!physisch.empty() && (physisch.front() == ' ' || physisch.front() == '\t') &&
            logisch_zeile != 0) {
            logisch.append(physisch.substr(1));
        } else {
            if (logisch_zeile != 0) weiter = verarbeiten();
            logisch.assign(physisch);
            logisch_zeile = zeile;
        }
        pos = ende;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        ++zeile;
    }
    if (weiter && logisch_zeile != 0) weiter = verarbeiten();
    if (weiter && karte) {
        fehler(*karte, intern::meldung(Importmeldung::Art::karte_offen, karte->zeile));
        weiter = abschliessen(*karte);
    }
    if (!weiter) {
        ergebnis = Eingelesen{};
        ergebnis.unlesbar = Unlesbar::zu_viele;
        return ergebnis;
    }
    if (!karte_gesehen) ergebnis.unlesbar = Unlesbar::keine_karte;
    return ergebnis;
}

}  // namespace models_db
