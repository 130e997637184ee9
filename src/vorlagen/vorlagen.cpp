#include "vorlagen/vorlagen.h"

#include <stdexcept>

#include "models_db/datei.h"
#include "models_db/datum.h"
#include "texte/texte.h"

namespace vorlagen {

namespace {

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

std::string _text(const nlohmann::ordered_json& wert) {
    if (wert.is_string()) return wert.get<std::string>();
    if (wert.is_null()) return "";
    return wert.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

const Vorlagen& STANDARD() {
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

Vorlagen laden(const fs::path& pfad) {
    try {
        std::error_code ec;
        if (!fs::exists(pfad, ec) && !ec) {
            try {
                speichern(pfad, STANDARD());
            } catch (const std::exception&) {
                // The starter set still works in memory; the next save reports the problem.
            }
            return STANDARD();
        }
        std::optional<nlohmann::ordered_json> inhalt;
        if (auto text = models_db::datei_lesen(pfad)) inhalt = models_db::json_lesen(*text);
        if (!inhalt || !inhalt->is_object()) {
            models_db::kopieren_mit_zeiten(
                pfad,
                models_db::name_plus(
                    pfad, ".kaputt_" + models_db::zeit_stempel(std::chrono::system_clock::now())));
            return STANDARD();
        }
        if (inhalt->empty()) return STANDARD();
        Vorlagen ergebnis;
        for (const auto& [name, text] : inhalt->items()) ergebnis[name] = _text(text);
        return ergebnis;
    } catch (...) {
        return STANDARD();
    }
}

void speichern(const fs::path& pfad, const Vorlagen& vorlagen) {
    const fs::path ordner = pfad.parent_path();
    if (!ordner.empty()) {
        std::error_code ec;
        fs::create_directories(ordner, ec);
        if (ec)
            throw std::runtime_error("Ordner anlegen fehlgeschlagen: " + texte::pfad_text(ordner) +
                                     ": " + ec.message());
    }
    nlohmann::ordered_json dokument = nlohmann::ordered_json::object();
    for (const auto& [name, text] : vorlagen) dokument[name] = text;
    std::string inhalt =
        dokument.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    inhalt.push_back('\n');
    models_db::atomar_schreiben(pfad, inhalt);
}

}  // namespace vorlagen
