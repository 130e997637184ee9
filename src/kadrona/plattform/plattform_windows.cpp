#include <windows.h>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>
#include <cstdlib>

#include "kadrona/plattform/plattform.h"
#include "texte/texte.h"

namespace kadrona::plattform {

std::string os_sprache() {
    LANGID sprache = GetUserDefaultUILanguage();
    if (sprache == 0) return "de";
    return (sprache & 0xff) == 7 ? "de" : "en";
}

std::optional<std::string> appdata() {
    const wchar_t* wert = _wgetenv(L"APPDATA");
    if (!wert) return std::nullopt;
    return texte::pfad_text(fs::path(wert));
}

fs::path heimordner() {
    if (const wchar_t* profil = _wgetenv(L"USERPROFILE"); profil && *profil)
        return fs::path(profil);
    return {};
}

fs::path programmdatei() {
    wchar_t puffer[32768];
    DWORD laenge = GetModuleFileNameW(nullptr, puffer, static_cast<DWORD>(std::size(puffer)));
    if (laenge == 0 || laenge >= std::size(puffer)) return {};
    return fs::path(std::wstring(puffer, laenge));
}

bool url_oeffnen(const std::string& adresse) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(adresse)));
}

bool pfad_oeffnen(const fs::path& pfad) {
    QString text = QString::fromStdWString(pfad.wstring());
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(text))) return true;
    return QProcess::startDetached("explorer", {QDir::toNativeSeparators(text)});
}

}  // namespace kadrona::plattform
