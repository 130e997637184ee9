#!/usr/bin/env python3
"""Reads what kadrona-models exports with readers that share no code with it: Python's csv,
vobject (contacts) and icalendar (calendars). Also the CSV round trip through an empty data
folder, and a CSV as a German spreadsheet saves it.

Usage: austausch_lesen.py KADRONA_MODELS
Exit 0: all checks passed; 1: a check failed, or vobject or icalendar is missing (the CSV
checks ran, the others did not).
"""

import csv
import datetime
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SCHLUESSEL = ["id", "name", "portalname", "portal", "profil_url", "ort", "art", "status",
              "bereiche", "erstkontakt", "wiedervorlage", "vertrag_ok", "alter_geprueft",
              "shooting_ordner", "notizen", "verlauf"]

LANG = "ä" * 120 + ", Ende"


def eintrag(id, **felder):
    e = {"id": id}
    e.update(felder)
    return e


SAMMLUNG = [
    eintrag(1, name="Zoë Ångström", portalname="zoe_a", portal="Model-Kartei",
            profil_url="model-kartei.de/zoe", ort="Köln", art="Pay", status="Termin steht",
            bereiche=["Portrait", "Akt"], erstkontakt="2026-02-01", wiedervorlage="2026-03-12",
            vertrag_ok=True, notizen='Mag Low-Key, "dunkle" Sets;\nBegleitung: ja\\nein',
            verlauf=[{"datum": "2026-03-01", "text": 'Antwort: "gern", am 12.'},
                     {"datum": "2026-02-01", "text": "Anschreiben kopiert"}]),
    eintrag(2, notizen="=SUMME(A1:A9)", ort="-"),
    eintrag(3, portalname="Lumi", status="Angeschrieben", wiedervorlage="2026-04-01"),
    eintrag(4, name="李小龙", portalname="lee", status="Abgesagt", wiedervorlage="2026-01-01",
            shooting_ordner="C:\\Shootings\\neu"),
    eintrag(5, name="Anna", portalname="anna", profil_url="http://alt.example/a", notizen=LANG),
]

fehler = []


def pruefen(bedingung, text):
    if not bedingung:
        fehler.append(text)
        print("FEHLER:", text)


def gleich(ist, soll, text):
    pruefen(ist == soll, f"{text}: {ist!r} != {soll!r}")


class Werkzeug:
    def __init__(self, programm, daten):
        self.programm = programm
        self.daten = daten

    def __call__(self, *argumente, code=0):
        lauf = subprocess.run([self.programm, "--daten", self.daten, *argumente],
                              capture_output=True)
        gleich(lauf.returncode, code, "exit code of " + " ".join(argumente) +
               " (stderr: " + lauf.stderr.decode(errors="replace").strip() + ")")
        return lauf.stdout.decode()


def daten_anlegen(ordner, eintraege):
    os.makedirs(ordner, exist_ok=True)
    with open(os.path.join(ordner, "models.json"), "w", encoding="utf-8") as f:
        json.dump({"version": 1, "models": eintraege}, f, ensure_ascii=False, indent=2)


def csv_pruefen(pfad):
    with open(pfad, "rb") as f:
        roh = f.read()
    pruefen(roh.startswith(b"\xef\xbb\xbfid,name,"), "CSV begins with a BOM and the header")
    pruefen(b"\r\n" in roh and b"\r\n" == roh[-2:], "CSV rows end in CRLF")
    with open(pfad, encoding="utf-8-sig", newline="") as f:
        zeilen = list(csv.reader(f, strict=True))
    gleich(zeilen[0], SCHLUESSEL, "CSV header")
    zeilen = [dict(zip(SCHLUESSEL, z)) for z in zeilen[1:]]
    gleich(len(zeilen), len(SAMMLUNG), "CSV rows")
    zoe, namenlos, lumi, lee, anna = zeilen
    gleich(zoe["name"], "Zoë Ångström", "CSV Unicode name")
    gleich(zoe["notizen"], SAMMLUNG[0]["notizen"], "CSV notes with comma, quotes, line break")
    gleich(zoe["bereiche"], "Portrait, Akt", "CSV areas")
    gleich(zoe["verlauf"], '2026-03-01 Antwort: "gern", am 12.\n2026-02-01 Anschreiben kopiert',
           "CSV history")
    gleich((zoe["vertrag_ok"], zoe["alter_geprueft"]), ("true", "false"), "CSV booleans")
    gleich(namenlos["name"], "", "CSV empty name")
    # A spreadsheet would run these as formulas; they carry an apostrophe as spreadsheets write.
    gleich(namenlos["notizen"], "'=SUMME(A1:A9)", "CSV formula start")
    gleich(namenlos["ort"], "'-", "CSV minus start")
    gleich(lumi["wiedervorlage"], "2026-04-01", "CSV date")
    gleich(namenlos["wiedervorlage"], "", "CSV no follow-up")
    gleich(lee["shooting_ordner"], "C:\\Shootings\\neu", "CSV backslashes")
    gleich(anna["notizen"], LANG, "CSV long note")
    gleich([z["id"] for z in zeilen], ["1", "2", "3", "4", "5"], "CSV ids")


def vcard_pruefen(pfad, kennung_pfad):
    import vobject
    with open(pfad, "rb") as f:
        roh = f.read()
    for zeile in roh.split(b"\r\n"):
        pruefen(len(zeile) <= 75, f"vCard line longer than 75 octets: {zeile[:30]!r}")
        zeile.decode("utf-8")  # a fold never splits a character
    karten = list(vobject.readComponents(roh.decode("utf-8")))
    gleich(len(karten), len(SAMMLUNG), "number of vCards")
    gleich([k.version.value for k in karten], ["4.0"] * 5, "vCard versions")
    gleich([k.fn.value for k in karten],
           ["Zoë Ångström (zoe_a)", "(ohne Namen)", "Lumi", "李小龙 (lee)", "Anna"], "FN")
    gleich([k.nickname.value if hasattr(k, "nickname") else None for k in karten],
           ["zoe_a", None, "Lumi", "lee", "anna"], "NICKNAME")
    gleich([k.url.value if hasattr(k, "url") else None for k in karten],
           ["https://model-kartei.de/zoe", None, None, None, "http://alt.example/a"], "URL")
    zoe = karten[0]
    gleich(zoe.note.value, SAMMLUNG[0]["notizen"], "NOTE with comma, semicolon, line break")
    gleich(karten[4].note.value, LANG, "folded NOTE")
    adr = zoe.adr.value
    gleich(getattr(adr, "city", None), "Köln", "ADR locality")
    kategorien = zoe.categories.value
    gleich(list(kategorien), ["Termin steht", "Portrait", "Akt"], "CATEGORIES")
    uids = [k.uid.value for k in karten]
    pruefen(all(re.fullmatch(r"urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                             r"[0-9a-f]{12}", u) for u in uids), f"UIDs are URN UUIDs: {uids}")
    gleich(len(set(uids)), 5, "distinct UIDs")
    # Derived from the collection's identity and the entry id, as Python's uuid computes it.
    import uuid
    namensraum = uuid.UUID("5b1c9e62-7d0a-4f3b-a8e4-2c6f91d3b7a0")
    gleich(uids[2], "urn:uuid:" + str(uuid.uuid5(namensraum, kennung_pfad + "#3")), "UID of id 3")
    pruefen(all(re.fullmatch(r"\d{8}T\d{6}Z", k.rev.value) for k in karten), "REV in UTC")
    return uids


def ics_pruefen(pfad, sprache):
    import icalendar
    with open(pfad, "rb") as f:
        roh = f.read()
    for zeile in roh.split(b"\r\n"):
        pruefen(len(zeile) <= 75, f"iCalendar line longer than 75 octets: {zeile[:30]!r}")
    kalender = icalendar.Calendar.from_ical(roh)
    pruefen(str(kalender.get("PRODID", "")).startswith("-//Ovrenta//Kadrona"), "PRODID")
    termine = list(kalender.walk("VEVENT"))
    gleich(len(termine), 3, "events (entries with a follow-up date)")
    titel = "Wiedervorlage" if sprache == "de" else "Follow-up"
    gleich([str(t["SUMMARY"]) for t in termine],
           [f"{titel}: Zoë Ångström (zoe_a)", f"{titel}: Lumi", f"{titel}: 李小龙 (lee)"], "SUMMARY")
    gleich([t.decoded("DTSTART") for t in termine],
           [datetime.date(2026, 3, 12), datetime.date(2026, 4, 1), datetime.date(2026, 1, 1)],
           "all-day DTSTART")
    gleich([t.decoded("DTEND") for t in termine],
           [datetime.date(2026, 3, 13), datetime.date(2026, 4, 2), datetime.date(2026, 1, 2)],
           "DTEND the day after")
    status = "Termin steht" if sprache == "de" else "Date set"
    gleich(str(termine[0]["DESCRIPTION"]),
           f'Status: {status}\n01.03.2026  Antwort: "gern", am 12.', "DESCRIPTION")
    gleich([str(t["STATUS"]) for t in termine], ["CONFIRMED", "CONFIRMED", "CANCELLED"], "STATUS")
    alarme = [list(t.walk("VALARM")) for t in termine]
    gleich([len(a) for a in alarme], [1, 1, 0], "alarms")
    gleich(alarme[0][0].decoded("TRIGGER"), datetime.timedelta(hours=9), "alarm at 9:00")
    for t in termine:
        pruefen(isinstance(t.decoded("DTSTAMP"), datetime.datetime), "DTSTAMP")
    return [str(t["UID"]) for t in termine]


def tabellen_csv(pfad):
    """A CSV as a German spreadsheet saves it: semicolons, Windows-1252, no BOM, columns in its
    own order, an extra column, German words for truth values and German dates."""
    puffer = io.StringIO(newline="")
    schreiber = csv.writer(puffer, delimiter=";", lineterminator="\r\n")
    schreiber.writerow(["Name", "Notizen", "Status", "Wiedervorlage", "Vertrag_OK", "Farbe",
                        "Portalname", "Portal"])
    schreiber.writerow(["Jürgen", "Mag Kaffee;\nund Kuchen", "Zugesagt", "12.03.26", "WAHR",
                        "blau", "", ""])
    schreiber.writerow(["Zoë Ångström", "", "Idee", "", "FALSCH", "", "ZOE_A", "Instagram"])
    schreiber.writerow(["Berta", "", "Vielleicht", "", "", "", "", ""])
    schreiber.writerow(["zoë ångström", "", "Idee", "", "", "", "ZOE_A", "model-kartei"])
    with open(pfad, "wb") as f:
        f.write(puffer.getvalue().encode("cp1252"))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    programm = sys.argv[1]
    tmp = tempfile.mkdtemp(prefix="kadrona_austausch_")
    try:
        daten = os.path.join(tmp, "daten")
        daten_anlegen(daten, SAMMLUNG)
        models = Werkzeug(programm, daten)
        for format in ("vcard", "ics", "csv"):
            models("export", "--" + format, os.path.join(tmp, "export." + format))
        models("--en", "export", "--ics", os.path.join(tmp, "export_en.ics"))

        csv_pruefen(os.path.join(tmp, "export.csv"))

        # Round trip: into an empty data folder and out again, byte for byte.
        leer = Werkzeug(programm, os.path.join(tmp, "leer"))
        os.makedirs(leer.daten)
        ausgabe = leer("import", "--csv", os.path.join(tmp, "export.csv"))
        pruefen(ausgabe.startswith("5 importiert, 0 schon vorhanden, 0 fehlerhaft"), ausgabe)
        leer("export", "--csv", os.path.join(tmp, "wieder.csv"))
        with open(os.path.join(tmp, "export.csv"), "rb") as a, \
                open(os.path.join(tmp, "wieder.csv"), "rb") as b:
            pruefen(a.read() == b.read(), "CSV export -> import -> export gives the same bytes")

        # A spreadsheet's CSV into the collection: the duplicate of Zoë (any case) is skipped,
        # the bad row reported with its line, the rest imported; exit code 1 for the bad row.
        tabellen_csv(os.path.join(tmp, "tabelle.csv"))
        ausgabe = models("import", "--csv", os.path.join(tmp, "tabelle.csv"), code=1)
        gleich(ausgabe.splitlines(),
               ["2 importiert, 1 schon vorhanden, 1 fehlerhaft",
                '  Zeile 5: status "Vielleicht" ist kein gültiger Wert',
                "  Zeile 6: zoë ångström (ZOE_A) ist schon vorhanden - übersprungen"],
               "spreadsheet import report")
        neu = {e["name"]: e for e in json.loads(models("liste", "--json"))}
        juergen = neu.get("Jürgen", {})
        gleich(juergen.get("notizen"), "Mag Kaffee;\nund Kuchen", "imported notes")
        gleich(juergen.get("wiedervorlage"), "2026-03-12", "imported German date")
        gleich((juergen.get("status"), juergen.get("vertrag_ok")), ("Zugesagt", True),
               "imported status and truth value")
        gleich(juergen.get("id"), 6, "imported row gets the next id")
        pruefen("Berta" not in neu, "the bad row is not imported")
        ausgabe = models("import", "--csv", os.path.join(tmp, "tabelle.csv"), code=1)
        pruefen(ausgabe.startswith("0 importiert, 3 schon vorhanden, 1 fehlerhaft"),
                "a second import only skips: " + ausgabe)

        try:
            import icalendar  # noqa: F401
            import vobject  # noqa: F401
        except ImportError as e:
            print(f"MISSING: vCard and iCalendar not read ({e}; Debian packages python3-vobject "
                  "and python3-icalendar, scripts/bootstrap test installs them)")
            return 1

        kennung = os.path.realpath(os.path.join(daten, "models.json"))
        uids = vcard_pruefen(os.path.join(tmp, "export.vcard"), kennung)
        termin_uids = ics_pruefen(os.path.join(tmp, "export.ics"), "de")
        ics_pruefen(os.path.join(tmp, "export_en.ics"), "en")
        # The UIDs stay when the entries change, so a second import updates instead of doubling.
        gleich(uids[:5], vcard_pruefen(os.path.join(tmp, "export.vcard"), kennung)[:5], "UIDs")
        models("export", "--vcard", os.path.join(tmp, "danach.vcard"))
        models("export", "--ics", os.path.join(tmp, "danach.ics"))
        import vobject
        with open(os.path.join(tmp, "danach.vcard"), encoding="utf-8") as f:
            danach = {k.fn.value: k.uid.value for k in vobject.readComponents(f.read())}
        gleich(danach.get("Zoë Ångström (zoe_a)"), uids[0], "UID after more entries came in")
        import icalendar
        with open(os.path.join(tmp, "danach.ics"), "rb") as f:
            danach_termine = [str(t["UID"]) for t in
                              icalendar.Calendar.from_ical(f.read()).walk("VEVENT")]
        pruefen(set(termin_uids) <= set(danach_termine), "event UIDs stay")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if fehler:
        print(f"{len(fehler)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
