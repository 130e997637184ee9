#include "kadrona/dienste.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "kadrona/oeffnen/oeffnen.h"

namespace kadrona {

std::optional<Dienste::Dateiwahl> Dienste::datei_speichern(QWidget*, const QString&,
                                                           const QStringList&, const QString&) {
    return std::nullopt;
}

std::optional<Dienste::Dateiwahl> Dienste::datei_oeffnen(QWidget*, const QString&,
                                                         const QStringList&) {
    return std::nullopt;
}

namespace {

// The position of the chosen file type in the list.
int filter_position(const QStringList& filter, const QString& gewaehlt) {
    const auto position = filter.indexOf(gewaehlt);
    return position < 0 ? 0 : static_cast<int>(position);
}

class EchteDienste final : public Dienste {
  public:
    void information(QWidget* eltern, const QString& titel, const QString& text) override {
        QMessageBox::information(eltern, titel, text);
    }
    void warnung(QWidget* eltern, const QString& titel, const QString& text) override {
        QMessageBox::warning(eltern, titel, text);
    }
    void fehler(QWidget* eltern, const QString& titel, const QString& text) override {
        QMessageBox::critical(eltern, titel, text);
    }
    bool frage(QWidget* eltern, const QString& titel, const QString& text) override {
        return QMessageBox::question(eltern, titel, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    std::optional<QString> ordner_waehlen(QWidget* eltern, const QString& titel,
                                          const QString& start) override {
        QString ordner = QFileDialog::getExistingDirectory(eltern, titel, start);
        if (ordner.isEmpty()) return std::nullopt;
        QString nativ = QDir::toNativeSeparators(ordner);
        // No trailing separator, except for a root such as "/" or "C:\".
        while (nativ.size() > 1 && nativ.endsWith(QDir::separator()) && !nativ.endsWith(":\\"))
            nativ.chop(1);
        return nativ;
    }
    std::optional<Dateiwahl> datei_speichern(QWidget* eltern, const QString& titel,
                                             const QStringList& filter,
                                             const QString& vorschlag) override {
        QString gewaehlt = filter.value(0);
        // The program replaces nothing unseen (a file there is copied aside first), so the
        // chooser's own question about replacing is left in place as a second look.
        const QString datei =
            QFileDialog::getSaveFileName(eltern, titel, vorschlag, filter.join(";;"), &gewaehlt);
        if (datei.isEmpty()) return std::nullopt;
        return Dateiwahl{QDir::toNativeSeparators(datei), filter_position(filter, gewaehlt)};
    }
    std::optional<Dateiwahl> datei_oeffnen(QWidget* eltern, const QString& titel,
                                           const QStringList& filter) override {
        QString gewaehlt = filter.value(0);
        const QString datei =
            QFileDialog::getOpenFileName(eltern, titel, QString(), filter.join(";;"), &gewaehlt);
        if (datei.isEmpty()) return std::nullopt;
        return Dateiwahl{QDir::toNativeSeparators(datei), filter_position(filter, gewaehlt)};
    }
    void zwischenablage_setzen(const QString& text) override {
        QApplication::clipboard()->setText(text);
    }
    bool url_oeffnen(const std::string& adresse) override { return oeffnen::url(adresse); }
    bool pfad_oeffnen(const std::filesystem::path& pfad) override { return oeffnen::pfad(pfad); }
    std::string heute_iso() override {
        return QDate::currentDate().toString(Qt::ISODate).toStdString();
    }
};

}  // namespace

std::unique_ptr<Dienste> echte_dienste() { return std::make_unique<EchteDienste>(); }

}  // namespace kadrona
