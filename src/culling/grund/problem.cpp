/*
 * Turns a Problem, or a bare system error, into one line of text in a language the caller passes
 * in. problem_text picks a sentence by the kind of problem and fills in the file name and a
 * reason; the reason comes from grund_text, from a text of its own or from the detail string. No
 * state is kept and the current interface language is not consulted, so a run can report in the
 * language it started with.
 */
#include "culling/grund/problem.h"

#include <utility>

#include "culling/grund/sprache.h"
#include "texte/texte.h"

namespace culling {

namespace {

// A sidecar that stays as it is: its name and why.
constexpr std::pair<Problemart, const char*> XMP_GRUENDE[] = {
    {Problemart::XmpKeinXmp, "c_xmp_kein_xmp"},
    {Problemart::XmpKeineDatei, "c_xmp_keine_datei"},
    {Problemart::XmpSchreibgeschuetzt, "c_xmp_schreibgeschuetzt"},
    {Problemart::XmpVerlust, "c_xmp_verlust"},
    {Problemart::XmpInzwischen, "c_xmp_inzwischen"},
    {Problemart::XmpVeraendert, "c_xmp_veraendert"},
    {Problemart::XmpAusserhalb, "c_xmp_ausserhalb"},
    {Problemart::XmpVorherFehlt, "c_xmp_vorher_fehlt"},
    {Problemart::XmpZuGross, "c_xmp_zu_gross"},
};

}  // namespace

// The rows hold portable std::errc conditions, and comparing an error_code with one goes through
// the code's category, so a platform's own error number matches if its category maps it there.
// Missing permission has two rows because systems report it as either of two conditions.
std::string grund_text(std::error_code fehler, std::string_view sprache) {
    static const std::pair<std::errc, const char*> GRUENDE[] = {
        {std::errc::no_such_file_or_directory, "c_grund_fehlt"},
        {std::errc::permission_denied, "c_grund_zugriff"},
        {std::errc::operation_not_permitted, "c_grund_zugriff"},
        {std::errc::no_space_on_device, "c_grund_voll"},
        {std::errc::read_only_file_system, "c_grund_nur_lesbar"},
        {std::errc::file_exists, "c_grund_vorhanden"},
        {std::errc::cross_device_link, "c_grund_laufwerk"},
        {std::errc::file_too_large, "c_grund_zu_gross"},
        {std::errc::illegal_byte_sequence, "c_grund_utf8"},
    };
    for (const auto& [art, schluessel] : GRUENDE)
        if (fehler == art) return text_in(sprache, schluessel);
    // The system's own wording, which does not follow sprache.
    return fehler.message();
}

std::string problem_text(const Problem& p, std::string_view sprache) {
    const std::string name = texte::pfad_text(p.datei.filename());
    switch (p.art) {
        case Problemart::Systemfehler:
            return text_in(sprache, "c_problem",
                           {{"name", name}, {"grund", grund_text(p.fehler, sprache)}});
        case Problemart::FehltBereits:
            return text_in(sprache, "c_fehlt_bereits", {{"name", name}});
        case Problemart::Verknuepfung:
            return text_in(sprache, "c_verknuepfung", {{"name", name}});
        case Problemart::AusserhalbOrdner:
            return text_in(sprache, "c_ausserhalb",
                           {{"name", name}, {"ordner", texte::pfad_text(p.ordner)}});
        case Problemart::ProtokollUnlesbar:
            // A set error code wins; with none, detail holds the reason and is shown untranslated.
            return text_in(sprache, "c_protokoll_unlesbar",
                           {{"grund", p.fehler ? grund_text(p.fehler, sprache) : p.detail}});
        case Problemart::ProtokollKeinObjekt:
            return text_in(sprache, "c_protokoll_unlesbar",
                           {{"grund", text_in(sprache, "c_kein_objekt")}});
        case Problemart::ProtokollKeineListe:
            // Built from the inside out: a detail of "files" first becomes "files is not a list",
            // which then fills the outer sentence as "Log not readable: files is not a list".
            return text_in(
                sprache, "c_protokoll_unlesbar",
                {{"grund", text_in(sprache, "c_keine_liste", {{"schluessel", p.detail}})}});
        case Problemart::ProtokollUebersprungen:
            return text_in(sprache, "c_protokoll_uebersprungen",
                           {{"name", name}, {"grund", grund_text(p.fehler, sprache)}});
        case Problemart::UngueltigerPosten:
            // An item without a usable path leaves name empty, and the raw text in detail stands
            // in for it.
            return text_in(sprache, "c_ungueltig", {{"name", name.empty() ? p.detail : name}});
        case Problemart::XmpKeinXmp:
        case Problemart::XmpKeineDatei:
        case Problemart::XmpSchreibgeschuetzt:
        case Problemart::XmpVerlust:
        case Problemart::XmpInzwischen:
        case Problemart::XmpVeraendert:
        case Problemart::XmpAusserhalb:
        case Problemart::XmpVorherFehlt:
        case Problemart::XmpZuGross:
            // These kinds share one sentence and differ only in the reason, looked up in
            // XMP_GRUENDE. A new Xmp kind needs a case label above and a row in that table; with
            // the label alone it ends in the empty string below.
            for (const auto& [art, schluessel] : XMP_GRUENDE)
                if (art == p.art)
                    return text_in(sprache, "c_problem",
                                   {{"name", name}, {"grund", text_in(sprache, schluessel)}});
            break;
    }
    // Reached when no text was found for the kind. The switch has no default label, so compilers
    // that warn about unhandled enum values can point at a missing case.
    return {};
}

}  // namespace culling
