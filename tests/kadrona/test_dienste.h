// Stands in for every human answer and desktop service in GUI tests.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kadrona/dienste.h"

namespace kadrona::test {

struct Meldung {
    std::string art;  // "information", "warnung", "fehler", "frage"
    std::string titel;
    std::string text;
};

class TestDienste : public Dienste {
  public:
    std::vector<Meldung> meldungen;
    std::deque<bool> antworten;  // answers to questions, oldest first; yes when empty
    std::deque<std::optional<QString>> ordner;  // answers to folder choosers; cancel when empty
    std::deque<Dateiwahl> dateien;  // answers to file choosers, oldest first; cancel when empty
    std::vector<QStringList> datei_filter;  // the file types each file chooser offered
    std::string zwischenablage;
    std::vector<std::string> geoeffnete_urls;
    std::vector<std::filesystem::path> geoeffnete_pfade;
    std::string heute = "2026-03-10";
    bool oeffnen_gelingt = true;  // false: no browser or file manager

    void information(QWidget*, const QString& t, const QString& x) override {
        merken("information", t, x);
    }
    void warnung(QWidget*, const QString& t, const QString& x) override { merken("warnung", t, x); }
    void fehler(QWidget*, const QString& t, const QString& x) override { merken("fehler", t, x); }
    bool frage(QWidget*, const QString& t, const QString& x) override {
        merken("frage", t, x);
        if (antworten.empty()) return true;
        bool antwort = antworten.front();
        antworten.pop_front();
        return antwort;
    }
    // The folder a chooser opened at is the text of its message.
    std::optional<QString> ordner_waehlen(QWidget*, const QString& t,
                                          const QString& start) override {
        merken("ordner", t, start);
        if (ordner.empty()) return std::nullopt;
        // Copying the optional itself trips a false maybe-uninitialized warning in GCC 12.
        const bool gewaehlt = ordner.front().has_value();
        QString antwort = gewaehlt ? *ordner.front() : QString();
        ordner.pop_front();
        if (!gewaehlt) return std::nullopt;
        return antwort;
    }
    std::optional<Dateiwahl> datei_speichern(QWidget*, const QString& t, const QStringList& filter,
                                             const QString&) override {
        merken("datei_speichern", t, "");
        return datei_antwort(filter);
    }
    std::optional<Dateiwahl> datei_oeffnen(QWidget*, const QString& t,
                                           const QStringList& filter) override {
        merken("datei_oeffnen", t, "");
        return datei_antwort(filter);
    }
    void zwischenablage_setzen(const QString& text) override {
        zwischenablage = text.toStdString();
    }
    bool url_oeffnen(const std::string& adresse) override {
        geoeffnete_urls.push_back(adresse);
        return oeffnen_gelingt;
    }
    bool pfad_oeffnen(const std::filesystem::path& pfad) override {
        geoeffnete_pfade.push_back(pfad);
        return oeffnen_gelingt;
    }
    std::string heute_iso() override { return heute; }

    // The texts of all messages of one kind, in order.
    std::vector<std::string> von(const std::string& art) const {
        std::vector<std::string> texte;
        for (const auto& m : meldungen)
            if (m.art == art) texte.push_back(m.text);
        return texte;
    }

  private:
    std::optional<Dateiwahl> datei_antwort(const QStringList& filter) {
        datei_filter.push_back(filter);
        if (dateien.empty()) return std::nullopt;
        Dateiwahl antwort = dateien.front();
        dateien.pop_front();
        return antwort;
    }
    void merken(const char* art, const QString& titel, const QString& text) {
        meldungen.push_back({art, titel.toStdString(), text.toStdString()});
    }
};

}  // namespace kadrona::test
