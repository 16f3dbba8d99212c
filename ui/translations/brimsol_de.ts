<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Brimsol</source>
        <translation>Über Brimsol</translation>
    </message>
    <message>
        <source>Brimsol Version %1</source>
        <translation>Brimsol Version %1</translation>
    </message>
    <message>
        <source>An additive tone generator: 96 kHz, mono, 16-bit wave files.</source>
        <translation>Ein additiver Tongenerator: Wave-Dateien mit 96 kHz, mono, 16 Bit.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CBrimsolDlg</name>
    <message>
        <source>Row %1 kept its text. %2.</source>
        <translation>Zeile %1 behält ihren Text. %2.</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Make Wave File...</source>
        <translation>&amp;Wave-Datei erzeugen...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;About Brimsol...</source>
        <translation>Ü&amp;ber Brimsol...</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Not rendered. %1: %2</source>
        <translation>Nicht gerendert. %1: %2</translation>
    </message>
    <message>
        <source>Open Table</source>
        <translation>Tabelle öffnen</translation>
    </message>
    <message>
        <source>Tone tables (*.csv);;All files (*)</source>
        <translation>Tontabellen (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Save Table</source>
        <translation>Tabelle speichern</translation>
    </message>
    <message>
        <source>Tone tables (*.csv)</source>
        <translation>Tontabellen (*.csv)</translation>
    </message>
    <message>
        <source>Save the changes to &quot;%1&quot;?</source>
        <translation>Änderungen an „%1“ speichern?</translation>
    </message>
    <message>
        <source>Your changes are lost if you do not save them.</source>
        <translation>Ihre Änderungen gehen verloren, wenn Sie sie nicht speichern.</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>%1 has changed on disk since it was opened.
Overwrite it with this table, or reload it and lose the changes made here?</source>
        <translation>%1 wurde auf dem Datenträger geändert, seit die Datei geöffnet wurde.
Mit dieser Tabelle überschreiben, oder neu laden und die hier gemachten Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>&amp;Überschreiben</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>%1 has other hard links. Replacing it gives this name the new contents; the other links keep the old ones.
Replace it?</source>
        <translation>%1 hat weitere harte Links. Beim Ersetzen erhält dieser Name den neuen Inhalt; die anderen Links behalten den alten.
Ersetzen?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Make Wave File</source>
        <translation>Wave-Datei erzeugen</translation>
    </message>
    <message>
        <source>%1 is still being written.
Stop writing it and quit? The file is not written.</source>
        <translation>%1 wird noch geschrieben.
Das Schreiben abbrechen und beenden? Die Datei wird nicht geschrieben.</translation>
    </message>
    <message>
        <source>&amp;Stop and Quit</source>
        <translation>&amp;Abbrechen und beenden</translation>
    </message>
    <message>
        <source>&amp;Keep Writing</source>
        <translation>&amp;Weiterschreiben</translation>
    </message>
</context>
<context>
    <name>DocumentController</name>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>%1[*] – %2</source>
        <translation>%1[*] – %2</translation>
    </message>
    <message>
        <source>A new table.</source>
        <translation>Eine neue Tabelle.</translation>
    </message>
    <message>
        <source>The table was not opened.
%1</source>
        <translation>Die Tabelle wurde nicht geöffnet.
%1</translation>
    </message>
    <message>
        <source>Opened %1.</source>
        <translation>%1 geöffnet.</translation>
    </message>
    <message>
        <source>Cannot save the table %1:
%2</source>
        <translation>Die Tabelle %1 kann nicht gespeichert werden:
%2</translation>
    </message>
    <message>
        <source>Saved the table to %1.</source>
        <translation>Tabelle in %1 gespeichert.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>row %1, &quot;%2&quot;: &quot;%3&quot;</source>
        <translation>Zeile %1, „%2“: „%3“</translation>
    </message>
    <message>
        <source>Cancelled: the table was not opened.</source>
        <translation>Abgebrochen: Die Tabelle wurde nicht geöffnet.</translation>
    </message>
    <message>
        <source>Opening %1 ...</source>
        <translation>%1 wird geöffnet ...</translation>
    </message>
    <message>
        <source>Missing files (these voices render without their samples):</source>
        <translation>Fehlende Dateien (diese Stimmen klingen ohne ihre Samples):</translation>
    </message>
</context>
<context>
    <name>FieldRow</name>
    <message>
        <source>&amp;Make Wave File</source>
        <translation>&amp;Wave-Datei erzeugen</translation>
    </message>
    <message>
        <source>&amp;Duration (in seconds): </source>
        <translation>&amp;Dauer (in Sekunden): </translation>
    </message>
    <message>
        <source>From 0.001 to 1000 seconds</source>
        <translation>Von 0,001 bis 1000 Sekunden</translation>
    </message>
    <message>
        <source>Main Freq starts at harmonic &amp;N:</source>
        <translation>Grundfrequenz liegt auf Harmonischer &amp;N:</translation>
    </message>
    <message>
        <source>A whole number from 1 to 100</source>
        <translation>Eine ganze Zahl von 1 bis 100</translation>
    </message>
    <message>
        <source>&amp;Play Wave File</source>
        <translation>Wave-Datei &amp;abspielen</translation>
    </message>
    <message>
        <source>&amp;Volume Adjust: </source>
        <translation>&amp;Lautstärkefaktor: </translation>
    </message>
    <message>
        <source>Any number; every voice&apos;s volume is multiplied by it</source>
        <translation>Eine beliebige Zahl; die Lautstärke jeder Stimme wird damit multipliziert</translation>
    </message>
    <message>
        <source>&amp;Open Table...</source>
        <translation>Tabelle ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Save Table</source>
        <translation>Tabelle &amp;speichern</translation>
    </message>
</context>
<context>
    <name>LocaleNumbers</name>
    <message>
        <source>&quot;%1&quot; may hold a thousands separator: type the number without it, with a comma or a point as the decimal mark (2,5 or 2.5)</source>
        <translation>„%1“ enthält vielleicht ein Tausendertrennzeichen: Geben Sie die Zahl ohne es ein, mit einem Komma oder einem Punkt als Dezimalzeichen (2,5 oder 2.5)</translation>
    </message>
</context>
<context>
    <name>MakeWaveCommand</name>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Harmonic N</source>
        <translation>Harmonische N</translation>
    </message>
    <message>
        <source>Volume Adjust</source>
        <translation>Lautstärkefaktor</translation>
    </message>
    <message>
        <source>Not written: %1</source>
        <translation>Nicht geschrieben: %1</translation>
    </message>
    <message>
        <source>Writing %1 ...</source>
        <translation>%1 wird geschrieben ...</translation>
    </message>
    <message>
        <source>
Not played: %1</source>
        <translation>
Nicht abgespielt: %1</translation>
    </message>
    <message>
        <source>Cancelled: %1 was not written.</source>
        <translation>Abgebrochen: %1 wurde nicht geschrieben.</translation>
    </message>
    <message>
        <source>Cannot write %1:
%2</source>
        <translation>%1 kann nicht geschrieben werden:
%2</translation>
    </message>
    <message>
        <source>Wrote %1: %2 s, %3 samples.</source>
        <translation>%1 geschrieben: %2 s, %3 Samples.</translation>
    </message>
</context>
<context>
    <name>ManualWindow</name>
    <message>
        <source>Brimsol Manual</source>
        <translation>Brimsol-Handbuch</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Vor</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>%1 – Brimsol Manual</source>
        <translation>%1 – Brimsol-Handbuch</translation>
    </message>
</context>
<context>
    <name>OpenProgress</name>
    <message>
        <source>&amp;Cancel Opening</source>
        <translation>Öffnen &amp;abbrechen</translation>
    </message>
</context>
<context>
    <name>PreviewController</name>
    <message>
        <source>Cannot play the preview: %1</source>
        <translation>Die Vorschau kann nicht abgespielt werden: %1</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Auditioning %1 (loop), %2</source>
        <translation>Vorhören von %1 (Schleife), %2</translation>
    </message>
    <message>
        <source>Playing %1, %2</source>
        <translation>Spielt %1, %2</translation>
    </message>
    <message>
        <source>Silence: every sample is 0</source>
        <translation>Stille: jedes Sample ist 0</translation>
    </message>
    <message>
        <source>Silence: %1</source>
        <translation>Stille: %1</translation>
    </message>
    <message>
        <source>Peak %1 dBFS</source>
        <translation>Spitze %1 dBFS</translation>
    </message>
    <message>
        <source>, no sample clamped</source>
        <translation>, kein Sample begrenzt</translation>
    </message>
    <message>
        <source>, %1 of %2 samples clamped at 32767 or -32768</source>
        <translation>, %1 von %2 Samples bei 32767 oder -32768 begrenzt</translation>
    </message>
    <message>
        <source> (preview of the first %1 s of %2 s)</source>
        <translation> (Vorschau der ersten %1 s von %2 s)</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>1 cell</source>
        <translation>1 Zelle</translation>
    </message>
    <message>
        <source>%1 cells</source>
        <translation>%1 Zellen</translation>
    </message>
    <message>
        <source>%1 %2 rejected and kept %3 text; the first, row %4 &quot;%5&quot;: &quot;%6&quot;. %7.</source>
        <translation>%1 %2 %3 Text; die erste: Zeile %4 „%5“: „%6“. %7.</translation>
    </message>
    <message>
        <source>was</source>
        <translation>wurde abgelehnt und behält</translation>
    </message>
    <message>
        <source>were</source>
        <translation>wurden abgelehnt und behalten</translation>
    </message>
    <message>
        <source>its</source>
        <translation>ihren</translation>
    </message>
    <message>
        <source>their</source>
        <translation>ihren</translation>
    </message>
</context>
<context>
    <name>RecentFilesMenu</name>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;%1 %2  (%3)</source>
        <translation>&amp;%1 %2  (%3)</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>Liste &amp;leeren</translation>
    </message>
</context>
<context>
    <name>ReloadBar</name>
    <message>
        <source>&amp;Keep This Table</source>
        <translation>Diese Tabelle &amp;behalten</translation>
    </message>
    <message>
        <source>%1 was changed by another program. Reload it?</source>
        <translation>%1 wurde von einem anderen Programm geändert. Neu laden?</translation>
    </message>
    <message>
        <source>Relo&amp;ad</source>
        <translation>Neu l&amp;aden</translation>
    </message>
</context>
<context>
    <name>RenderRunner</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancelling ...</source>
        <translation>Wird abgebrochen ...</translation>
    </message>
    <message>
        <source>Stop writing the wave file; nothing is written</source>
        <translation>Das Schreiben der Wave-Datei abbrechen; nichts wird geschrieben</translation>
    </message>
</context>
<context>
    <name>SoundPanel</name>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>Render the table (at most its first 10 s) and play it; no file is written (F5)</source>
        <translation>Die Tabelle berechnen (höchstens ihre ersten 10 s) und abspielen; es wird keine Datei geschrieben (F5)</translation>
    </message>
    <message>
        <source>Play/S&amp;top</source>
        <translation>Abspielen/&amp;Anhalten</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <source>&amp;Replay</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Live &amp;Audition</source>
        <translation>&amp;Live-Vorhören</translation>
    </message>
    <message>
        <source>Loop the preview and hear every accepted edit at once</source>
        <translation>Die Vorschau in einer Schleife spielen und jede angenommene Änderung sofort hören</translation>
    </message>
    <message>
        <source>Rendering the first 10 s for the preview...</source>
        <translation>Die ersten 10 s werden für die Vorschau berechnet...</translation>
    </message>
    <message>
        <source>Rendering the preview...</source>
        <translation>Die Vorschau wird berechnet...</translation>
    </message>
    <message>
        <source>Rendering the preview: %1%</source>
        <translation>Die Vorschau wird berechnet: %1%</translation>
    </message>
    <message>
        <source>Nothing to replay: %1</source>
        <translation>Nichts zu wiederholen: %1</translation>
    </message>
    <message>
        <source>Largest possible sum: %1 of 32767</source>
        <translation>Größtmögliche Summe: %1 von 32767</translation>
    </message>
    <message>
        <source>Over full scale: the mix can clip</source>
        <translation>Über Vollaussteuerung: die Mischung kann übersteuern</translation>
    </message>
    <message>
        <source>At or below full scale: the mix cannot clip</source>
        <translation>Höchstens Vollaussteuerung: die Mischung kann nicht übersteuern</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Output &amp;Device...</source>
        <translation>Ausgabe&amp;gerät...</translation>
    </message>
    <message>
        <source>SDL names no output device; the system&apos;s default is used.</source>
        <translation>SDL nennt kein Ausgabegerät; das Standardgerät des Systems wird verwendet.</translation>
    </message>
    <message>
        <source>Cannot list the output devices: %1</source>
        <translation>Die Ausgabegeräte können nicht aufgelistet werden: %1</translation>
    </message>
    <message>
        <source>(the system&apos;s default)</source>
        <translation>(Standard des Systems)</translation>
    </message>
    <message>
        <source>Output Device</source>
        <translation>Ausgabegerät</translation>
    </message>
    <message>
        <source>Play through:</source>
        <translation>Abspielen über:</translation>
    </message>
</context>
<context>
    <name>SpectrumView</name>
    <message>
        <source>Spectrum</source>
        <translation>Spektrum</translation>
    </message>
    <message>
        <source>No spectrum yet</source>
        <translation>Noch kein Spektrum</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message numerus="yes">
        <source>... and %n more not listed here</source>
        <translation>
            <numerusform>... und %n weitere, hier nicht aufgeführt</numerusform>
            <numerusform>... und %n weitere, hier nicht aufgeführt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;and %n more</source>
        <translation>
            <numerusform>&amp;und %n weitere</numerusform>
            <numerusform>&amp;und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Status Messages</source>
        <translation>Statusmeldungen</translation>
    </message>
</context>
<context>
    <name>TableEditor</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Cl&amp;ear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>Fill &amp;Down</source>
        <translation>Nach &amp;unten ausfüllen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles &amp;markieren</translation>
    </message>
    <message>
        <source>Insert Row A&amp;bove</source>
        <translation>Zeile &amp;darüber einfügen</translation>
    </message>
    <message>
        <source>Insert Row Be&amp;low</source>
        <translation>Zeile da&amp;runter einfügen</translation>
    </message>
    <message>
        <source>Dupl&amp;icate Row</source>
        <translation>Zeile &amp;verdoppeln</translation>
    </message>
    <message>
        <source>Move Row Dow&amp;n</source>
        <translation>Zeile nach u&amp;nten</translation>
    </message>
    <message>
        <source>Choose &amp;Wave File...</source>
        <translation>&amp;Wave-Datei wählen...</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederherstellen: %1</translation>
    </message>
    <message>
        <source>The table cannot change while a wave file is being made.</source>
        <translation>Die Tabelle kann nicht geändert werden, während eine Wave-Datei erzeugt wird.</translation>
    </message>
    <message>
        <source>Typing in row %1 &quot;%2&quot;</source>
        <translation>Eingabe in Zeile %1 „%2“</translation>
    </message>
    <message>
        <source>Undone: %1.</source>
        <translation>Rückgängig gemacht: %1.</translation>
    </message>
    <message>
        <source>Redone: %1.</source>
        <translation>Wiederhergestellt: %1.</translation>
    </message>
    <message>
        <source>Copied %1 (%2 rows by %3 columns).</source>
        <translation>%1 kopiert (%2 Zeilen mal %3 Spalten).</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Cleared</source>
        <translation>Geleert</translation>
    </message>
    <message>
        <source>%1 %2.</source>
        <translation>%1: %2.</translation>
    </message>
    <message>
        <source> %1 kept %2 text: &quot;%3&quot; takes no empty text.</source>
        <translation> %1: %2 Text bleibt, denn „%3“ nimmt keinen leeren Text.</translation>
    </message>
    <message>
        <source>its</source>
        <translation>ihr</translation>
    </message>
    <message>
        <source>their</source>
        <translation>ihr</translation>
    </message>
    <message>
        <source>Nothing to paste: the clipboard holds no text.</source>
        <translation>Nichts einzufügen: die Zwischenablage enthält keinen Text.</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Pasted %1.</source>
        <translation>%1 eingefügt.</translation>
    </message>
    <message>
        <source>Pasted</source>
        <translation>Eingefügt</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source> into 1 new row</source>
        <translation> in 1 neue Zeile</translation>
    </message>
    <message>
        <source> into %1 new rows</source>
        <translation> in %1 neue Zeilen</translation>
    </message>
    <message>
        <source> The header row was left out.</source>
        <translation> Die Kopfzeile wurde ausgelassen.</translation>
    </message>
    <message>
        <source> %1 beyond the last column left out.</source>
        <translation> %1 jenseits der letzten Spalte ausgelassen.</translation>
    </message>
    <message>
        <source>Fill Down</source>
        <translation>Nach unten ausfüllen</translation>
    </message>
    <message>
        <source>Filled %1.</source>
        <translation>%1 ausgefüllt.</translation>
    </message>
    <message>
        <source>Inserted 1 row.</source>
        <translation>1 Zeile eingefügt.</translation>
    </message>
    <message>
        <source>Inserted %1 rows.</source>
        <translation>%1 Zeilen eingefügt.</translation>
    </message>
    <message>
        <source>Insert Row Above</source>
        <translation>Zeile darüber einfügen</translation>
    </message>
    <message>
        <source>Insert Row Below</source>
        <translation>Zeile darunter einfügen</translation>
    </message>
    <message>
        <source>Duplicate Row</source>
        <translation>Zeile verdoppeln</translation>
    </message>
    <message>
        <source>Duplicate Rows</source>
        <translation>Zeilen verdoppeln</translation>
    </message>
    <message>
        <source>Duplicated 1 row.</source>
        <translation>1 Zeile verdoppelt.</translation>
    </message>
    <message>
        <source>Duplicated %1 rows.</source>
        <translation>%1 Zeilen verdoppelt.</translation>
    </message>
    <message>
        <source>Delete Row</source>
        <translation>Zeile löschen</translation>
    </message>
    <message>
        <source>Delete Rows</source>
        <translation>Zeilen löschen</translation>
    </message>
    <message>
        <source>Deleted 1 row.</source>
        <translation>1 Zeile gelöscht.</translation>
    </message>
    <message>
        <source>Deleted %1 rows.</source>
        <translation>%1 Zeilen gelöscht.</translation>
    </message>
    <message>
        <source>Move Row Up</source>
        <translation>Zeile nach oben</translation>
    </message>
    <message>
        <source>Move Row Down</source>
        <translation>Zeile nach unten</translation>
    </message>
    <message>
        <source>Choose Wave File</source>
        <translation>Wave-Datei wählen</translation>
    </message>
    <message>
        <source>Wave files (*.wav *.WAV);;All files (*)</source>
        <translation>Wave-Dateien (*.wav *.WAV);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Gesetzt</translation>
    </message>
    <message>
        <source>Drop Wave File</source>
        <translation>Wave-Datei ablegen</translation>
    </message>
    <message>
        <source>Dropped into</source>
        <translation>Abgelegt in</translation>
    </message>
    <message>
        <source>Delete Row&amp;s</source>
        <translation>Zeilen &amp;löschen</translation>
    </message>
    <message>
        <source>&amp;Move Row Up</source>
        <translation>Zeile nach &amp;oben</translation>
    </message>
</context>
<context>
    <name>WaveformView</name>
    <message>
        <source>Waveform</source>
        <translation>Wellenform</translation>
    </message>
    <message>
        <source>No sound rendered yet</source>
        <translation>Noch kein Klang berechnet</translation>
    </message>
    <message>
        <source>%1 samples per pixel</source>
        <translation>%1 Samples pro Pixel</translation>
    </message>
    <message>
        <source>%1 pixels per sample</source>
        <translation>%1 Pixel pro Sample</translation>
    </message>
</context>
<context>
    <name>WindowHelp</name>
    <message>
        <source>&lt;b&gt;The table of voices.&lt;/b&gt; Each row is one voice of 25 partials: its wave file name (&quot;sine.wav&quot; for sine partials), main volume, AM and FM wave files, main frequency in Hz, the amplitudes of harmonics 2 to 25 and the start phases of the 25 partials in radians. Type into a cell to replace its text; Enter, Tab and the arrow keys commit it and move on, F2 edits it in place and Escape drops the entry. A cell&apos;s tooltip says what its column takes.</source>
        <translation>&lt;b&gt;Die Tabelle der Stimmen.&lt;/b&gt; Jede Zeile ist eine Stimme aus 25 Teiltönen: ihr Wave-Dateiname („sine.wav“ für Sinus-Teiltöne), die Hauptlautstärke, die AM- und FM-Wave-Dateien, die Grundfrequenz in Hz, die Amplituden der Harmonischen 2 bis 25 und die Startphasen der 25 Teiltöne im Bogenmaß. Tippen Sie in eine Zelle, um ihren Text zu ersetzen; Eingabe, Tab und die Pfeiltasten übernehmen ihn und gehen weiter, F2 bearbeitet ihn an Ort und Stelle, Escape verwirft die Eingabe. Der Tooltip einer Zelle nennt, was ihre Spalte annimmt.</translation>
    </message>
    <message>
        <source>Selects every cell of the table (Ctrl+A).</source>
        <translation>Wählt alle Zellen der Tabelle aus (Strg+A).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Duration (in seconds)&lt;/b&gt;: the length of the sound, a number from 0.001 to 1000. It is saved in the table file.</source>
        <translation>&lt;b&gt;Dauer (in Sekunden)&lt;/b&gt;: die Länge des Klangs, eine Zahl von 0,001 bis 1000. Sie wird in der Tabellendatei gespeichert.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Main Freq starts at harmonic N&lt;/b&gt;: a whole number from 1 to 100. The Main Frequency is harmonic N; the further partials are harmonics N + 1, N + 2, ... of the Main Frequency divided by N.</source>
        <translation>&lt;b&gt;Grundfrequenz liegt auf Harmonischer N&lt;/b&gt;: eine ganze Zahl von 1 bis 100. Die Grundfrequenz ist die Harmonische N; die weiteren Teiltöne sind die Harmonischen N + 1, N + 2, ... der durch N geteilten Grundfrequenz.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Volume Adjust&lt;/b&gt;: every voice&apos;s volume is multiplied by this number; any number, zero and negative ones included.</source>
        <translation>&lt;b&gt;Lautstärkefaktor&lt;/b&gt;: die Lautstärke jeder Stimme wird mit dieser Zahl multipliziert; jede Zahl, auch null und negative.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Play Wave File&lt;/b&gt;: when checked, Make Wave File plays the file once it is written.</source>
        <translation>&lt;b&gt;Wave-Datei abspielen&lt;/b&gt;: wenn angekreuzt, spielt „Wave-Datei erzeugen“ die Datei ab, sobald sie geschrieben ist.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Make Wave File&lt;/b&gt; checks the fields, asks for the output file and renders every voice of the table into one 96 kHz mono 16-bit wave file (Ctrl+R).</source>
        <translation>&lt;b&gt;Wave-Datei erzeugen&lt;/b&gt; prüft die Felder, fragt nach der Ausgabedatei und rendert jede Stimme der Tabelle in eine Wave-Datei (96 kHz, mono, 16 Bit) (Strg+R).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Open Table...&lt;/b&gt; opens a table file, asking first about unsaved changes (Ctrl+O).</source>
        <translation>&lt;b&gt;Tabelle öffnen...&lt;/b&gt; öffnet eine Tabellendatei und fragt zuerst nach ungespeicherten Änderungen (Strg+O).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Save Table&lt;/b&gt; saves the table and the settings in the table file, and asks for a name the first time (Ctrl+S).</source>
        <translation>&lt;b&gt;Tabelle speichern&lt;/b&gt; speichert die Tabelle und die Einstellungen in der Tabellendatei und fragt beim ersten Mal nach einem Namen (Strg+S).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Preview&lt;/b&gt; renders the table, at most its first 10 s, into memory and plays it; no file is written (F5).</source>
        <translation>&lt;b&gt;Vorhören&lt;/b&gt; rendert die Tabelle, höchstens ihre ersten 10 s, in den Speicher und spielt sie ab; keine Datei wird geschrieben (F5).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Play/Stop&lt;/b&gt; plays the last sound, or stops the one playing (Space).</source>
        <translation>&lt;b&gt;Abspielen/Stopp&lt;/b&gt; spielt den letzten Klang ab oder hält den laufenden an (Leertaste).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Stop&lt;/b&gt; stops the player.</source>
        <translation>&lt;b&gt;Stopp&lt;/b&gt; hält die Wiedergabe an.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Replay&lt;/b&gt; plays the last sound again, once.</source>
        <translation>&lt;b&gt;Wiederholen&lt;/b&gt; spielt den letzten Klang noch einmal ab, einmal.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Live Audition&lt;/b&gt; loops the preview and switches to the new sound after every accepted change of a cell, a field or a row.</source>
        <translation>&lt;b&gt;Live-Abhören&lt;/b&gt; spielt die Vorschau in einer Schleife und wechselt nach jeder angenommenen Änderung einer Zelle, eines Felds oder einer Zeile zum neuen Klang.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Output Device...&lt;/b&gt; chooses the audio device that plays the sound; the choice is remembered.</source>
        <translation>&lt;b&gt;Ausgabegerät...&lt;/b&gt; wählt das Audiogerät, das den Klang abspielt; die Wahl wird gespeichert.</translation>
    </message>
    <message>
        <source>&lt;b&gt;The waveform&lt;/b&gt; of the last rendered sound or written file. The mouse wheel or + and - zoom in and out down to single samples, 0 shows the whole sound. Samples clamped at full scale are marked in red; a line shows the play position.</source>
        <translation>&lt;b&gt;Die Wellenform&lt;/b&gt; des zuletzt gerenderten Klangs oder der geschriebenen Datei. Das Mausrad oder + und - vergrößern und verkleinern bis zu einzelnen Samples, 0 zeigt den ganzen Klang. Bei Vollaussteuerung begrenzte Samples sind rot markiert; eine Linie zeigt die Wiedergabeposition.</translation>
    </message>
    <message>
        <source>&lt;b&gt;The spectrum&lt;/b&gt; of the last rendered sound in dBFS (0 to -120) from 20 Hz to 48 kHz. Dashed lines mark the partials of the current row.</source>
        <translation>&lt;b&gt;Das Spektrum&lt;/b&gt; des zuletzt gerenderten Klangs in dBFS (0 bis -120) von 20 Hz bis 48 kHz. Gestrichelte Linien markieren die Teiltöne der aktuellen Zeile.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Reload&lt;/b&gt; opens the table file again as the other program left it.</source>
        <translation>&lt;b&gt;Neu laden&lt;/b&gt; öffnet die Tabellendatei erneut, so wie das andere Programm sie hinterlassen hat.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Keep This Table&lt;/b&gt; keeps the table as it is here; the next Save asks before it writes over the other program&apos;s file.</source>
        <translation>&lt;b&gt;Diese Tabelle behalten&lt;/b&gt; behält die Tabelle, wie sie hier ist; das nächste Speichern fragt, bevor es die Datei des anderen Programms überschreibt.</translation>
    </message>
    <message>
        <source>&lt;b&gt;And N more&lt;/b&gt; lists every message of the status line that does not fit in its three lines.</source>
        <translation>&lt;b&gt;Und N weitere&lt;/b&gt; listet jede Meldung der Statuszeile auf, die nicht in ihre drei Zeilen passt.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Cancel Opening&lt;/b&gt; stops reading the table file; the table shown stays as it was.</source>
        <translation>&lt;b&gt;Öffnen abbrechen&lt;/b&gt; hört auf, die Tabellendatei zu lesen; die angezeigte Tabelle bleibt, wie sie war.</translation>
    </message>
</context>
<context>
    <name>WindowMenus</name>
    <message>
        <source>V&amp;iew</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Waveform</source>
        <translation>&amp;Wellenform</translation>
    </message>
    <message>
        <source>&amp;Spectrum</source>
        <translation>&amp;Spektrum</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>Zoom to &amp;Fit</source>
        <translation>&amp;Alles zeigen</translation>
    </message>
    <message>
        <source>Previe&amp;w</source>
        <translation>&amp;Vorhören</translation>
    </message>
    <message>
        <source>Pla&amp;y/Stop</source>
        <translation>&amp;Abspielen/Stopp</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;topp</translation>
    </message>
    <message>
        <source>&amp;Replay</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Live Audition</source>
        <translation>&amp;Live-Abhören</translation>
    </message>
    <message>
        <source>Output &amp;Device...</source>
        <translation>Ausgabe&amp;gerät...</translation>
    </message>
    <message>
        <source>So&amp;und</source>
        <translation>&amp;Klang</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Brimsol &amp;Manual</source>
        <translation>Brimsol-&amp;Handbuch</translation>
    </message>
    <message>
        <source>&amp;What&apos;s This?</source>
        <translation>&amp;Direkthilfe</translation>
    </message>
</context>
</TS>
