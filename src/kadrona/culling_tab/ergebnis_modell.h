// The results of the last check run with the photographer's decisions, one row each; the
// table's rows are rebuilt completely from them at every refill, and again in the new language
// at a switch. A filter picks which results get a row.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "culling/lauf/pruefung.h"
#include "culling/urteil/entscheidung.h"

namespace kadrona {

// Which results the list shows.
struct Ergebnisfilter {
    enum class Art { Alle, Markiert, Unmarkiert, Offen, Beste, Sterne, Farbe };
    Art art = Art::Alle;
    int sterne = 1;  // Sterne: at least this many
    culling::Farbe farbe = culling::Farbe::Keine;

    bool operator==(const Ergebnisfilter&) const = default;
};

class ErgebnisModell : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Spalte { MARKE, HAND, DATEI, SCHAERFE, GESICHT, SERIE, STERNE, FARBE, GRUND, SPALTEN };

    explicit ErgebnisModell(QObject* eltern);

    // Takes the whole result of a run over ordner; the marks are its verdicts (the
    // photographer's decisions win). The rows follow at the next fuellen.
    void ergebnis_setzen(culling::Pruefergebnis ergebnis, std::filesystem::path ordner);
    // A run over ordner began: no results yet, shots come in by vorlaeufig_anfuegen.
    void lauf_beginnen(std::filesystem::path ordner);
    // Shots measured but not judged: listed with their measurements, marked only by a decision.
    // The rows follow at the next fuellen.
    void vorlaeufig_anfuegen(const std::vector<culling::Bewertung>& vorlaeufige);
    bool vorlaeufig() const { return vorlaeufig_; }
    // No results, no marks, no rows, no folder.
    void leeren();
    // Judges the results again under these thresholds without measuring; decisions stay. The
    // rows follow at the next fuellen. Nothing happens while a run goes.
    void neu_urteilen(const culling::Schwellen& schwellen);

    // The photographer's decision on a result, and the mark follows it (an open one gives the
    // automatic verdict back). The rows follow at the next fuellen.
    void entscheidung_setzen(std::size_t index, const culling::Entscheidung& entscheidung);
    // The result whose main file this is.
    std::optional<std::size_t> index_von(const std::filesystem::path& bild) const;

    // Rebuilds every row from the results, in the order of culling::anzeige_reihenfolge (the
    // frames of a series together) and through the filter. When the rows show the same results
    // as before, the view keeps its selection and scroll position.
    void fuellen();
    void filter_setzen(const Ergebnisfilter& filter);
    const Ergebnisfilter& filter() const { return filter_; }
    // How many results the filter would show.
    long long anzahl(const Ergebnisfilter& filter) const;
    // The summary line: shots, marks and series; empty while nothing was listed since leeren.
    QString zusammenfassung() const;

    const std::vector<culling::Bewertung>& bewertungen() const { return ergebnis_.bewertungen; }
    const culling::Pruefergebnis& ergebnis() const { return ergebnis_; }
    // The folder the results came from; every action on them works there and nowhere else.
    const std::optional<std::filesystem::path>& ordner() const { return ordner_; }
    // Marks and the calls below count in results (indices into bewertungen()), not table rows.
    // A result is marked when its verdict is a reject.
    bool markiert(std::size_t index) const {
        return index < bewertungen().size() && bewertungen()[index].aussortieren;
    }
    long long anzahl_markiert() const;
    // The indices of the marked results, in result order.
    std::vector<std::size_t> markierte() const;
    // These results' verdicts become "reject"; returns them in the given order.
    std::vector<culling::Bewertung> als_raus_uebernehmen(const std::vector<std::size_t>& indizes);
    // The result a table row shows.
    std::size_t ergebnis_index(int zeile) const {
        return reihenfolge_.at(static_cast<std::size_t>(zeile));
    }
    // The row showing this result; none when the filter hides it.
    std::optional<int> zeile_von(std::size_t index) const;

    // Stars and label as shown: the photographer's, else what a sidecar says (fremd true).
    static std::optional<int> sterne(const culling::Bewertung& bewertung, bool* fremd = nullptr);
    static culling::Farbe farbe(const culling::Bewertung& bewertung, bool* fremd = nullptr);
    // The finding of a shot: its reasons, then its hints, in the language of its run; in_ordnung
    // when it has neither.
    static QString befund(const culling::Bewertung& bewertung, const QString& in_ordnung);
    // The main file's name, with "+RAW" when a RAW file travels with it.
    static QString dateiname(const culling::Bewertung& bewertung);

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung,
                        int rolle = Qt::DisplayRole) const override;

  signals:
    // The rows were rebuilt (fuellen) or removed (leeren); the summary and counts may differ.
    void gefuellt();

  private:
    void _sprache_anwenden();
    bool _zeigt(const culling::Bewertung& bewertung, const Ergebnisfilter& filter) const;

    enum class Tag { Keiner, Raus, Fehler };
    struct Zeile {
        std::array<QString, SPALTEN> zellen;
        Tag tag = Tag::Keiner;
        culling::Farbe farbe = culling::Farbe::Keine;
        bool fremd = false;  // stars or label from another program's sidecar
    };
    struct Texte {
        QString in_ordnung, vorlaeufig, hand;
        std::map<culling::Farbe, QString> farben;
    };
    Zeile _zeile_bauen(const culling::Bewertung& bewertung, const Texte& texte) const;

    culling::Pruefergebnis ergebnis_;
    std::optional<std::filesystem::path> ordner_;
    bool vorlaeufig_ = false;
    Ergebnisfilter filter_;
    std::vector<Zeile> zeilen_;
    // The result each row shows.
    std::vector<std::size_t> reihenfolge_;
    std::array<QString, SPALTEN> ueberschriften_;
    QString fremd_tipp_;
    bool gelistet_ = false;
};

}  // namespace kadrona
