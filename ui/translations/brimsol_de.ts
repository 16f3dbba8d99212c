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
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;%1 %2  (%3)</source>
        <translation>&amp;%1 %2  (%3)</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>Liste &amp;leeren</translation>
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
        <source>Missing files (these voices render without their samples): %1</source>
        <translation>Fehlende Dateien (diese Stimmen klingen ohne ihre Samples): %1</translation>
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
    <name>ReloadBar</name>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>&amp;Keep This Table</source>
        <translation>Diese Tabelle &amp;behalten</translation>
    </message>
    <message>
        <source>%1 was changed by another program. Reload it?</source>
        <translation>%1 wurde von einem anderen Programm geändert. Neu laden?</translation>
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
        <source>Delete Ro&amp;ws</source>
        <translation>Zeilen lö&amp;schen</translation>
    </message>
    <message>
        <source>Move Row &amp;Up</source>
        <translation>Zeile nach &amp;oben</translation>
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
</TS>
