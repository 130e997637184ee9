/*
 * Keeps named message texts in a JSON object on disk and supplies a built-in starter set when the
 * file is missing, unusable or empty. Vorlagendatei::laden reads the file through _lesen and keeps
 * a copy of its content in basis_, which lets speichern tell edits made here from edits made to
 * the file elsewhere and merge them name by name. setzen changes one text and saves at once. The
 * free speichern writes the set it is given without merging.
 */
#include "vorlagen/vorlagen.h"

#include "datei/datei.h"
#include "datei/json.h"

namespace vorlagen {

namespace {

// The placeholders {name} and {bezug} are stored as they stand; nothing here fills them in. The
// umlauts need UTF-8 literals, since _dateitext replaces invalid bytes when saving.
const char* const ERSTANFRAGE_KURZ =
    "Hallo {name},\n"
    "\n"
    "ich bin Fotograf und suche Models für freie Projekte. Deine Sedcard ist mir aufgefallen, "
    "vor allem {bezug}.\n"
    "\n"
    "Ich fotografiere Portrait, Lifestyle, Dessous sowie Teilakt und künstlerischen Akt, meist "
    "im Low-Key-Stil und draußen. Mir geht es um Authentizität statt Perfektion.\n"
    "\n"
    "So arbeite ich: Alles wird vorher abgesprochen, es gibt immer einen schriftlichen Vertrag "
    "(TFP oder Model-Release), eine Begleitperson ist jederzeit willkommen, und am Set wird "
    "nichts spontan ausprobiert, was nicht vereinbart war.\n"
    "\n"
    "Hättest du Interesse?\n"
    "\n"
    "Viele Grüße\n"
    "Dein Fotograf";

const char* const ERSTANFRAGE_AUSFUEHRLICH =
    "Hallo {name},\n"
    "\n"
    "ich bin Fotograf und beim Stöbern auf deine Sedcard gestoßen. Besonders {bezug} hat mich "
    "angesprochen.\n"
    "\n"
    "Mein Ansatz: Ich suche keine perfekt inszenierten Bilder, sondern Aufnahmen, die echt wirken "
    "und zu der Person passen, die vor der Kamera steht. Am liebsten arbeite ich mit ruhigem "
    "Low-Key-Licht oder draußen mit natürlichem Licht.\n"
    "\n"
    "Ich fotografiere Portrait, Lifestyle, Dessous, Teilakt und künstlerischen Akt. Erotische oder "
    "explizite Aufnahmen mache ich nicht.\n"
    "\n"
    "So arbeite ich:\n"
    "- Welche Bereiche wir fotografieren, sprechen wir vorher genau ab.\n"
    "- Ein schriftlicher Vertrag (TFP oder Model-Release) ist bei mir Standard.\n"
    "- Eine Begleitperson ist jederzeit willkommen.\n"
    "- Ich fotografiere mit einer spiegellosen Vollformatkamera und lichtstarken Festbrennweiten.\n"
    "- Ich arbeite nur mit Models ab 18 Jahren.\n"
    "\n"
    "Du bekommst die bearbeiteten Bilder zur eigenen Nutzung. Ohne deine Zustimmung wird nichts "
    "veröffentlicht.\n"
    "\n"
    "Wenn dich das anspricht, schreib mir gern, auch wenn du erst einmal Fragen hast.\n"
    "\n"
    "Viele Grüße\n"
    "Dein Fotograf\n"
    "(Antworten kommen meist innerhalb von 24 Stunden.)";

const char* const ZUSATZ_TFP =
    "Zum Rahmen: Das Shooting wäre auf TFP-Basis, also ohne Honorar. Du bekommst die bearbeiteten "
    "Bilder für dein Portfolio.\n"
    "\n"
    "Dabei ist mir ein professioneller Umgang wichtig: ein üblicher TFP-Vertrag, verlässliche "
    "Termine und eine gute Absprache im Vorfeld.";

const char* const ZUSATZ_PAY =
    "Zum Rahmen: Das Shooting wäre bezahlt, mit einem Honorar pro Stunde oder pro Tag nach "
    "Absprache, auf Grundlage eines Model-Release-Vertrags. Was stellst du dir als Honorar vor?";

const char* const NACHFASSEN =
    "Hallo {name},\n"
    "\n"
    "ich wollte mich noch einmal kurz wegen meiner Anfrage von neulich melden. Wenn es für dich "
    "nicht passt, ist das völlig in Ordnung. Über eine kurze Antwort würde ich mich aber freuen.\n"
    "\n"
    "Viele Grüße\n"
    "Dein Fotograf";

const char* const ENGLISH_SHORT =
    "Hi {name},\n"
    "\n"
    "I am a photographer looking for models for personal projects. Your portfolio caught my eye, "
    "above all {bezug}.\n"
    "\n"
    "I shoot portrait, lifestyle, lingerie, partial and artistic nude, mostly low-key and "
    "outdoors. I care about authenticity rather than perfection.\n"
    "\n"
    "How I work: everything is agreed beforehand, there is always a written contract (TFP or "
    "model release), a companion is always welcome, nothing is tried spontaneously, and I only "
    "work with models aged 18 or over.\n"
    "\n"
    "Would you be interested?\n"
    "\n"
    "Best regards\n"
    "Your photographer";

// Keeps an entry of the wrong type as text instead of failing the load: 5 becomes "5", [1,2]
// becomes "[1,2]" and null becomes an empty text.
std::string _text(const nlohmann::ordered_json& wert) {
    if (wert.is_string()) return wert.get<std::string>();
    if (wert.is_null()) return "";
    return wert.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string _dateitext(const Vorlagen& vorlagen) {
    // Starting from object() makes an empty set come out as {}; a default-constructed value would
    // be written as null, which _lesen rejects.
    nlohmann::ordered_json dokument = nlohmann::ordered_json::object();
    for (const auto& [name, text] : vorlagen) dokument[name] = text;
    std::string inhalt =
        dokument.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    inhalt.push_back('\n');
    return inhalt;
}

// The file's templates (none for an empty object) and how they were taken over.
datei::Lesart _lesen(const fs::path& pfad, std::optional<Vorlagen>& gelesen) {
    std::error_code ec;
    // Only a path found not to exist counts as fehlt, because laden answers that by writing the
    // starter set. Another status error, such as denied access, goes on to the read and ends as
    // unbrauchbar if that fails.
    if (fs::status(pfad, ec).type() == fs::file_type::not_found) return datei::Lesart::fehlt;
    std::string text;
    std::optional<nlohmann::ordered_json> inhalt;
    if (datei::lesen(pfad, text).ok()) inhalt = datei::json_lesen(text);
    if (!inhalt || !inhalt->is_object()) return datei::Lesart::unbrauchbar;
    bool bereinigt = false;
    if (!inhalt->empty()) {
        gelesen.emplace();
        for (const auto& [name, wert] : inhalt->items()) {
            bereinigt = bereinigt || !wert.is_string();
            (*gelesen)[name] = _text(wert);
        }
    }
    return bereinigt ? datei::Lesart::bereinigt : datei::Lesart::unveraendert;
}

}  // namespace

// Built once, on the first call. laden takes this set whole or not at all: a file with a single
// template does not get the others added.
const Vorlagen& standard() {
    static const Vorlagen standard = [] {
        Vorlagen v;
        v.emplace("1 Erstanfrage kurz", ERSTANFRAGE_KURZ);
        v.emplace("2 Erstanfrage ausfuehrlich", ERSTANFRAGE_AUSFUEHRLICH);
        v.emplace("3 Zusatz TFP", ZUSATZ_TFP);
        v.emplace("4 Zusatz Pay", ZUSATZ_PAY);
        v.emplace("5 Nachfassen", NACHFASSEN);
        v.emplace("6 English short", ENGLISH_SHORT);
        return v;
    }();
    return standard;
}

Vorlagendatei Vorlagendatei::laden(const fs::path& pfad, Uhr uhr) {
    datei::Ablage ablage(pfad, std::move(uhr));
    std::optional<Vorlagen> gelesen;
    const datei::Lesart art = ablage.laden([&] { return _lesen(pfad, gelesen); });
    Vorlagendatei d(std::move(ablage), gelesen && art != datei::Lesart::unbrauchbar
                                           ? std::move(*gelesen)
                                           : standard());
    // Moving from *gelesen leaves the optional engaged, so the test still holds here. With the
    // starter set basis_ is not filled from it, because those texts did not come from the file; a
    // later merge then treats them as changes made here.
    if (gelesen && art != datei::Lesart::unbrauchbar) d.basis_ = Vorlagen(d.vorlagen_);
    // The starter set still works in memory when it cannot be written; the next save reports
    // the problem.
    if (art == datei::Lesart::fehlt) (void)d.speichern();
    return d;
}

Vorlagendatei::Vorlagendatei(datei::Ablage ablage, Vorlagen vorlagen)
    : ablage_(std::move(ablage)), vorlagen_(std::move(vorlagen)) {}

datei::Status Vorlagendatei::speichern() {
    std::optional<Vorlagen> zusammen;
    const datei::Status s = ablage_.speichern([&](bool fremd) -> datei::Fassung {
        zusammen.reset();
        std::optional<Vorlagen> ihre;
        // Merging needs a file that _lesen took over without changes. Otherwise the whole set held
        // here is written, and fremd is passed on as the conflict flag.
        if (fremd && _lesen(pfad(), ihre) == datei::Lesart::unveraendert) {
            // Theirs, with what changed here since the file was read set in.
            zusammen = ihre ? std::move(*ihre) : Vorlagen{};
            bool konflikt = false;
            for (const auto& [name, text] : vorlagen_) {
                const auto b = basis_.find(name);
                if (b != basis_.end() && b->second == text) continue;
                const auto ihr = zusammen->find(name);
                // A conflict means both sides changed the same name to different texts; the text
                // from here wins. With "a" in basis_, "b" here and "c" in the file, "b" is written
                // and konflikt is set. If the file still has "a", "b" is written without conflict.
                // If the text here is still "a", the loop skips it and "c" stays.
                if (ihr != zusammen->end() && ihr->second != text &&
                    (b == basis_.end() || ihr->second != b->second))
                    konflikt = true;
                (*zusammen)[name] = text;
            }
            return {_dateitext(*zusammen), konflikt};
        }
        return {_dateitext(vorlagen_), fremd};
    });
    // A failed save leaves vorlagen_ and basis_ untouched, which setzen relies on. After success
    // both take the written state, including texts merged in from the file, so the next comparison
    // starts from there.
    if (!s.ok()) return s;
    if (zusammen) vorlagen_ = std::move(*zusammen);
    basis_ = Vorlagen(vorlagen_);
    return s;
}

// The old text is copied before it is overwritten, so that a failed save can be undone: an
// existing name gets its text back and a new one is erased. Memory then matches the state before
// the call.
datei::Status Vorlagendatei::setzen(const std::string& name, std::string text) {
    const auto alt = vorlagen_.find(name);
    std::optional<std::string> vorher;
    if (alt != vorlagen_.end()) vorher = alt->second;
    vorlagen_[name] = std::move(text);
    const datei::Status s = speichern();
    if (s.ok()) return s;
    if (vorher)
        vorlagen_[name] = std::move(*vorher);
    else
        vorlagen_.erase(name);
    return s;
}

datei::Status speichern(const fs::path& pfad, const Vorlagen& vorlagen) {
    const fs::path ordner = pfad.parent_path();
    // A bare file name has an empty parent path, so there is no directory to create.
    if (!ordner.empty()) {
        std::error_code ec;
        fs::create_directories(ordner, ec);
        if (ec) return datei::Status::fehler("Ordner anlegen", ordner, ec);
    }
    return datei::atomar_schreiben(pfad, _dateitext(vorlagen));
}

}  // namespace vorlagen
