// The Models tab: the toolbar, the model list and the form of the current entry, with the
// composer and the exchange of files. It keeps which entry is current.
#pragma once

#include <QWidget>
#include <optional>

class QFileSystemWatcher;
class QShowEvent;
class QSplitter;

namespace kadrona {

class Austausch;
class Dienste;
class Kartei;
class ModellFormular;
class ModellTabelle;
class Suchleiste;
class Vorlagenmappe;

class ModelsTab : public QWidget {
    Q_OBJECT
  public:
    // Lists the collection at once; the first listed entry becomes current.
    ModelsTab(Dienste& dienste, Kartei& kartei, Vorlagenmappe& vorlagen, QWidget* eltern);

    // The entry shown in the form.
    std::optional<long long> aktuelle_id() const { return aktuelle_id_; }

    // Refills the list from the toolbar's filter, selects the current entry when it is listed
    // (else the first row) and shows the selected entry in the form; with no row listed the
    // form is empty and no entry current.
    void liste_fuellen();
    // Saves a pending edit first (as every change of the current entry does), then creates an
    // entry and puts the cursor into its name.
    void model_neu();
    void model_loeschen();
    // Shows the selected entry in the form; edits not saved are dropped ("Verwerfen").
    void model_anzeigen();
    // Commits the form into the current entry and saves. Still (closing the window): no box,
    // no notice.
    void model_speichern(bool still = false);
    void verlauf_hinzufuegen();
    // Commits the form in memory only and opens the composer for the current entry.
    void anschreiben_dialog();

    // Makes the entry current and shows it, also when the list does not show it.
    void eintrag_zeigen(long long id);
    // A stored entry changed elsewhere: refill, and show the stored current entry even when the
    // list shows no row, so the form never keeps values that differ from the store.
    void eintrag_geaendert();

  protected:
    void showEvent(QShowEvent* ereignis) override;

  private:
    // The selected entry becomes current; a pending edit of the previous one is saved first,
    // and when that save fails the previous entry stays current with the edit.
    void _zeigen(long long id);
    // Saves the form into the current entry when it holds edits (history line included). False
    // when the save failed (the box has said why); the form then keeps what was typed.
    bool _ausstehendes_sichern();
    // Refills the list; true when a row is selected.
    bool _fuellen();
    // After a change of the collection file or its folder: when another program saved it,
    // reload (the current entry stays current), or with an edit pending say so and offer to
    // save, which takes the other version in.
    void _fremde_pruefen();

    Dienste& dienste_;
    Kartei& kartei_;
    Vorlagenmappe& vorlagen_;
    std::optional<long long> aktuelle_id_;
    Suchleiste* leiste_ = nullptr;
    ModellTabelle* tabelle_ = nullptr;
    ModellFormular* formular_ = nullptr;
    Austausch* austausch_ = nullptr;
    QSplitter* teiler_ = nullptr;
    QFileSystemWatcher* waechter_ = nullptr;
    QWidget* fremd_hinweis_ = nullptr;
    bool aufgeteilt_ = false;
};

}  // namespace kadrona
