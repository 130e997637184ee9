#include "kadrona/dienste.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "kadrona/plattform/plattform.h"

namespace kadrona {

namespace {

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
    std::optional<QString> ordner_waehlen(QWidget* eltern, const QString& titel) override {
        QString ordner = QFileDialog::getExistingDirectory(eltern, titel);
        if (ordner.isEmpty()) return std::nullopt;
        QString nativ = QDir::toNativeSeparators(ordner);
        // No trailing separator, except for a root such as "/" or "C:\".
        while (nativ.size() > 1 && nativ.endsWith(QDir::separator()) && !nativ.endsWith(":\\"))
            nativ.chop(1);
        return nativ;
    }
    void zwischenablage_setzen(const QString& text) override {
        QApplication::clipboard()->setText(text);
    }
    void url_oeffnen(const std::string& adresse) override { plattform::url_oeffnen(adresse); }
    void pfad_oeffnen(const std::filesystem::path& pfad) override { plattform::pfad_oeffnen(pfad); }
    std::string heute_iso() override {
        return QDate::currentDate().toString(Qt::ISODate).toStdString();
    }
};

}  // namespace

std::unique_ptr<Dienste> echte_dienste() { return std::make_unique<EchteDienste>(); }

}  // namespace kadrona
