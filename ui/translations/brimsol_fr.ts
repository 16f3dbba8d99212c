<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Brimsol</source>
        <translation>À propos de Brimsol</translation>
    </message>
    <message>
        <source>Brimsol Version %1</source>
        <translation>Brimsol version %1</translation>
    </message>
    <message>
        <source>An additive tone generator: 96 kHz, mono, 16-bit wave files.</source>
        <translation>Un générateur de sons additif : fichiers WAV à 96 kHz, mono, 16 bits.</translation>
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
        <translation>La ligne %1 garde son texte. %2.</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>&amp;Make Wave File...</source>
        <translation>&amp;Créer le fichier WAV...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;About Brimsol...</source>
        <translation>À &amp;propos de Brimsol...</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>Not rendered. %1: %2</source>
        <translation>Non rendu. %1 : %2</translation>
    </message>
    <message>
        <source>Open Table</source>
        <translation>Ouvrir une table</translation>
    </message>
    <message>
        <source>Tone tables (*.csv);;All files (*)</source>
        <translation>Tables de sons (*.csv);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Save Table</source>
        <translation>Enregistrer la table</translation>
    </message>
    <message>
        <source>Tone tables (*.csv)</source>
        <translation>Tables de sons (*.csv)</translation>
    </message>
    <message>
        <source>Save the changes to &quot;%1&quot;?</source>
        <translation>Enregistrer les modifications de « %1 » ?</translation>
    </message>
    <message>
        <source>Your changes are lost if you do not save them.</source>
        <translation>Vos modifications seront perdues si vous ne les enregistrez pas.</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Abandonner</translation>
    </message>
    <message>
        <source>%1 has changed on disk since it was opened.
Overwrite it with this table, or reload it and lose the changes made here?</source>
        <translation>%1 a été modifié sur le disque depuis son ouverture.
L’écraser avec cette table, ou le recharger et perdre les modifications faites ici ?</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>É&amp;craser</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Recharger</translation>
    </message>
    <message>
        <source>%1 has other hard links. Replacing it gives this name the new contents; the other links keep the old ones.
Replace it?</source>
        <translation>%1 a d’autres liens physiques. Le remplacer donne le nouveau contenu à ce nom ; les autres liens gardent l’ancien.
Le remplacer ?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Make Wave File</source>
        <translation>Créer le fichier WAV</translation>
    </message>
    <message>
        <source>%1 is still being written.
Stop writing it and quit? The file is not written.</source>
        <translation>%1 est encore en cours d’écriture.
Arrêter l’écriture et quitter ? Le fichier n’est pas écrit.</translation>
    </message>
    <message>
        <source>&amp;Stop and Quit</source>
        <translation>&amp;Arrêter et quitter</translation>
    </message>
    <message>
        <source>&amp;Keep Writing</source>
        <translation>&amp;Continuer l’écriture</translation>
    </message>
</context>
<context>
    <name>DocumentController</name>
    <message>
        <source>Untitled</source>
        <translation>Sans titre</translation>
    </message>
    <message>
        <source>%1[*] – %2</source>
        <translation>%1[*] – %2</translation>
    </message>
    <message>
        <source>A new table.</source>
        <translation>Une nouvelle table.</translation>
    </message>
    <message>
        <source>The table was not opened.
%1</source>
        <translation>La table n’a pas été ouverte.
%1</translation>
    </message>
    <message>
        <source>Opened %1.</source>
        <translation>%1 ouvert.</translation>
    </message>
    <message>
        <source>Cannot save the table %1:
%2</source>
        <translation>Impossible d’enregistrer la table %1 :
%2</translation>
    </message>
    <message>
        <source>Saved the table to %1.</source>
        <translation>Table enregistrée dans %1.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>Impossible d’ouvrir %1 : %2</translation>
    </message>
    <message>
        <source>row %1, &quot;%2&quot;: &quot;%3&quot;</source>
        <translation>ligne %1, « %2 » : « %3 »</translation>
    </message>
    <message>
        <source>Cancelled: the table was not opened.</source>
        <translation>Annulé : la table n’a pas été ouverte.</translation>
    </message>
    <message>
        <source>Opening %1 ...</source>
        <translation>Ouverture de %1 ...</translation>
    </message>
    <message>
        <source>Missing files (these voices render without their samples):</source>
        <translation>Fichiers manquants (ces voix sont rendues sans leurs échantillons) :</translation>
    </message>
</context>
<context>
    <name>FieldRow</name>
    <message>
        <source>&amp;Make Wave File</source>
        <translation>&amp;Créer le fichier WAV</translation>
    </message>
    <message>
        <source>&amp;Duration (in seconds): </source>
        <translation>&amp;Durée (en secondes) : </translation>
    </message>
    <message>
        <source>From 0.001 to 1000 seconds</source>
        <translation>De 0,001 à 1000 secondes</translation>
    </message>
    <message>
        <source>Main Freq starts at harmonic &amp;N:</source>
        <translation>La fréquence principale est l’harmonique &amp;N :</translation>
    </message>
    <message>
        <source>A whole number from 1 to 100</source>
        <translation>Un nombre entier de 1 à 100</translation>
    </message>
    <message>
        <source>&amp;Play Wave File</source>
        <translation>&amp;Jouer le fichier WAV</translation>
    </message>
    <message>
        <source>&amp;Volume Adjust: </source>
        <translation>&amp;Ajustement du volume : </translation>
    </message>
    <message>
        <source>Any number; every voice&apos;s volume is multiplied by it</source>
        <translation>Un nombre quelconque ; le volume de chaque voix en est multiplié</translation>
    </message>
    <message>
        <source>&amp;Open Table...</source>
        <translation>&amp;Ouvrir une table...</translation>
    </message>
    <message>
        <source>&amp;Save Table</source>
        <translation>&amp;Enregistrer la table</translation>
    </message>
</context>
<context>
    <name>LocaleNumbers</name>
    <message>
        <source>&quot;%1&quot; may hold a thousands separator: type the number without it, with a comma or a point as the decimal mark (2,5 or 2.5)</source>
        <translation>« %1 » contient peut-être un séparateur de milliers : tapez le nombre sans lui, avec une virgule ou un point comme séparateur décimal (2,5 ou 2.5)</translation>
    </message>
</context>
<context>
    <name>MakeWaveCommand</name>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Harmonic N</source>
        <translation>Harmonique N</translation>
    </message>
    <message>
        <source>Volume Adjust</source>
        <translation>Ajustement du volume</translation>
    </message>
    <message>
        <source>Not written: %1</source>
        <translation>Non écrit : %1</translation>
    </message>
    <message>
        <source>Writing %1 ...</source>
        <translation>Écriture de %1 ...</translation>
    </message>
    <message>
        <source>
Not played: %1</source>
        <translation>
Non joué : %1</translation>
    </message>
    <message>
        <source>Cancelled: %1 was not written.</source>
        <translation>Annulé : %1 n’a pas été écrit.</translation>
    </message>
    <message>
        <source>Cannot write %1:
%2</source>
        <translation>Impossible d’écrire %1 :
%2</translation>
    </message>
    <message>
        <source>Wrote %1: %2 s, %3 samples.</source>
        <translation>%1 écrit : %2 s, %3 échantillons.</translation>
    </message>
</context>
<context>
    <name>ManualWindow</name>
    <message>
        <source>Brimsol Manual</source>
        <translation>Manuel de Brimsol</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Précédent</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Suivant</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Sommaire</translation>
    </message>
    <message>
        <source>%1 – Brimsol Manual</source>
        <translation>%1 – Manuel de Brimsol</translation>
    </message>
</context>
<context>
    <name>OpenProgress</name>
    <message>
        <source>&amp;Cancel Opening</source>
        <translation>&amp;Annuler l’ouverture</translation>
    </message>
</context>
<context>
    <name>PreviewController</name>
    <message>
        <source>Cannot play the preview: %1</source>
        <translation>Impossible de jouer l’aperçu : %1</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Auditioning %1 (loop), %2</source>
        <translation>Écoute de %1 (en boucle), %2</translation>
    </message>
    <message>
        <source>Playing %1, %2</source>
        <translation>Lecture de %1, %2</translation>
    </message>
    <message>
        <source>Silence: every sample is 0</source>
        <translation>Silence : chaque échantillon vaut 0</translation>
    </message>
    <message>
        <source>Silence: %1</source>
        <translation>Silence : %1</translation>
    </message>
    <message>
        <source>Peak %1 dBFS</source>
        <translation>Crête %1 dBFS</translation>
    </message>
    <message>
        <source>, no sample clamped</source>
        <translation>, aucun échantillon écrêté</translation>
    </message>
    <message>
        <source>, %1 of %2 samples clamped at 32767 or -32768</source>
        <translation>, %1 échantillons sur %2 écrêtés à 32767 ou -32768</translation>
    </message>
    <message>
        <source> (preview of the first %1 s of %2 s)</source>
        <translation> (aperçu des %1 premières s sur %2 s)</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>1 cell</source>
        <translation>1 cellule</translation>
    </message>
    <message>
        <source>%1 cells</source>
        <translation>%1 cellules</translation>
    </message>
    <message>
        <source>%1 %2 rejected and kept %3 text; the first, row %4 &quot;%5&quot;: &quot;%6&quot;. %7.</source>
        <translation>%1 %2 %3 texte ; la première : ligne %4 « %5 » : « %6 ». %7.</translation>
    </message>
    <message>
        <source>was</source>
        <translation>a été refusée et garde</translation>
    </message>
    <message>
        <source>were</source>
        <translation>ont été refusées et gardent</translation>
    </message>
    <message>
        <source>its</source>
        <translation>son</translation>
    </message>
    <message>
        <source>their</source>
        <translation>leur</translation>
    </message>
</context>
<context>
    <name>RecentFilesMenu</name>
    <message>
        <source>Open &amp;Recent</source>
        <translation>Ouvrir un fichier &amp;récent</translation>
    </message>
    <message>
        <source>&amp;%1 %2  (%3)</source>
        <translation>&amp;%1 %2  (%3)</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>&amp;Effacer la liste</translation>
    </message>
</context>
<context>
    <name>ReloadBar</name>
    <message>
        <source>&amp;Keep This Table</source>
        <translation>&amp;Garder cette table</translation>
    </message>
    <message>
        <source>%1 was changed by another program. Reload it?</source>
        <translation>%1 a été modifié par un autre programme. Le recharger ?</translation>
    </message>
    <message>
        <source>Relo&amp;ad</source>
        <translation>Rech&amp;arger</translation>
    </message>
</context>
<context>
    <name>RenderRunner</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Cancelling ...</source>
        <translation>Annulation ...</translation>
    </message>
    <message>
        <source>Stop writing the wave file; nothing is written</source>
        <translation>Arrêter l’écriture du fichier WAV ; rien n’est écrit</translation>
    </message>
</context>
<context>
    <name>SoundPanel</name>
    <message>
        <source>&amp;Preview</source>
        <translation>A&amp;perçu</translation>
    </message>
    <message>
        <source>Render the table (at most its first 10 s) and play it; no file is written (F5)</source>
        <translation>Calculer la table (au plus ses 10 premières s) et la jouer ; aucun fichier n’est écrit (F5)</translation>
    </message>
    <message>
        <source>Play/S&amp;top</source>
        <translation>Lecture/Ar&amp;rêt</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>Arrê&amp;ter</translation>
    </message>
    <message>
        <source>&amp;Replay</source>
        <translation>&amp;Rejouer</translation>
    </message>
    <message>
        <source>Live &amp;Audition</source>
        <translation>Écoute en &amp;direct</translation>
    </message>
    <message>
        <source>Loop the preview and hear every accepted edit at once</source>
        <translation>Jouer l’aperçu en boucle et entendre aussitôt chaque modification acceptée</translation>
    </message>
    <message>
        <source>Rendering the first 10 s for the preview...</source>
        <translation>Calcul des 10 premières s pour l’aperçu...</translation>
    </message>
    <message>
        <source>Rendering the preview...</source>
        <translation>Calcul de l’aperçu...</translation>
    </message>
    <message>
        <source>Rendering the preview: %1%</source>
        <translation>Calcul de l’aperçu : %1%</translation>
    </message>
    <message>
        <source>Nothing to replay: %1</source>
        <translation>Rien à rejouer : %1</translation>
    </message>
    <message>
        <source>Largest possible sum: %1 of 32767</source>
        <translation>Somme la plus grande possible : %1 sur 32767</translation>
    </message>
    <message>
        <source>Over full scale: the mix can clip</source>
        <translation>Au-dessus de la pleine échelle : le mélange peut saturer</translation>
    </message>
    <message>
        <source>At or below full scale: the mix cannot clip</source>
        <translation>À la pleine échelle ou en dessous : le mélange ne peut pas saturer</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Output &amp;Device...</source>
        <translation>&amp;Périphérique de sortie...</translation>
    </message>
    <message>
        <source>SDL names no output device; the system&apos;s default is used.</source>
        <translation>SDL n’indique aucun périphérique de sortie ; celui du système par défaut est utilisé.</translation>
    </message>
    <message>
        <source>Cannot list the output devices: %1</source>
        <translation>Impossible de lister les périphériques de sortie : %1</translation>
    </message>
    <message>
        <source>(the system&apos;s default)</source>
        <translation>(par défaut du système)</translation>
    </message>
    <message>
        <source>Output Device</source>
        <translation>Périphérique de sortie</translation>
    </message>
    <message>
        <source>Play through:</source>
        <translation>Jouer sur :</translation>
    </message>
</context>
<context>
    <name>SpectrumView</name>
    <message>
        <source>Spectrum</source>
        <translation>Spectre</translation>
    </message>
    <message>
        <source>No spectrum yet</source>
        <translation>Pas encore de spectre</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message numerus="yes">
        <source>... and %n more not listed here</source>
        <translation>
            <numerusform>... et %n autre non listé ici</numerusform>
            <numerusform>... et %n autres non listés ici</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;and %n more</source>
        <translation>
            <numerusform>&amp;et %n autre</numerusform>
            <numerusform>&amp;et %n autres</numerusform>
        </translation>
    </message>
    <message>
        <source>Status Messages</source>
        <translation>Messages d’état</translation>
    </message>
</context>
<context>
    <name>TableEditor</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Cou&amp;per</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <source>Cl&amp;ear</source>
        <translation>&amp;Effacer</translation>
    </message>
    <message>
        <source>Fill &amp;Down</source>
        <translation>Recopier vers le &amp;bas</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>Insert Row A&amp;bove</source>
        <translation>Insérer une ligne au-&amp;dessus</translation>
    </message>
    <message>
        <source>Insert Row Be&amp;low</source>
        <translation>Insérer une ligne en dess&amp;ous</translation>
    </message>
    <message>
        <source>Dupl&amp;icate Row</source>
        <translation>D&amp;upliquer la ligne</translation>
    </message>
    <message>
        <source>Move Row Dow&amp;n</source>
        <translation>Descendre la lig&amp;ne</translation>
    </message>
    <message>
        <source>Choose &amp;Wave File...</source>
        <translation>Choisir un fichier &amp;WAV...</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Annuler : %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Rétablir : %1</translation>
    </message>
    <message>
        <source>The table cannot change while a wave file is being made.</source>
        <translation>La table ne peut pas changer pendant la création d’un fichier WAV.</translation>
    </message>
    <message>
        <source>Typing in row %1 &quot;%2&quot;</source>
        <translation>Saisie dans la ligne %1 « %2 »</translation>
    </message>
    <message>
        <source>Undone: %1.</source>
        <translation>Annulé : %1.</translation>
    </message>
    <message>
        <source>Redone: %1.</source>
        <translation>Rétabli : %1.</translation>
    </message>
    <message>
        <source>Copied %1 (%2 rows by %3 columns).</source>
        <translation>%1 copiée(s) (%2 lignes sur %3 colonnes).</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Cleared</source>
        <translation>Effacé</translation>
    </message>
    <message>
        <source>%1 %2.</source>
        <translation>%1 : %2.</translation>
    </message>
    <message>
        <source> %1 kept %2 text: &quot;%3&quot; takes no empty text.</source>
        <translation> %1 : %2 texte est conservé, car « %3 » n’accepte pas de texte vide.</translation>
    </message>
    <message>
        <source>its</source>
        <translation>son</translation>
    </message>
    <message>
        <source>their</source>
        <translation>leur</translation>
    </message>
    <message>
        <source>Nothing to paste: the clipboard holds no text.</source>
        <translation>Rien à coller : le presse-papiers ne contient aucun texte.</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Pasted %1.</source>
        <translation>%1 collée(s).</translation>
    </message>
    <message>
        <source>Pasted</source>
        <translation>Collé</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source> into 1 new row</source>
        <translation> dans 1 nouvelle ligne</translation>
    </message>
    <message>
        <source> into %1 new rows</source>
        <translation> dans %1 nouvelles lignes</translation>
    </message>
    <message>
        <source> The header row was left out.</source>
        <translation> La ligne d’en-tête a été omise.</translation>
    </message>
    <message>
        <source> %1 beyond the last column left out.</source>
        <translation> %1 au-delà de la dernière colonne omise(s).</translation>
    </message>
    <message>
        <source>Fill Down</source>
        <translation>Recopier vers le bas</translation>
    </message>
    <message>
        <source>Filled %1.</source>
        <translation>%1 remplie(s).</translation>
    </message>
    <message>
        <source>Inserted 1 row.</source>
        <translation>1 ligne insérée.</translation>
    </message>
    <message>
        <source>Inserted %1 rows.</source>
        <translation>%1 lignes insérées.</translation>
    </message>
    <message>
        <source>Insert Row Above</source>
        <translation>Insérer une ligne au-dessus</translation>
    </message>
    <message>
        <source>Insert Row Below</source>
        <translation>Insérer une ligne en dessous</translation>
    </message>
    <message>
        <source>Duplicate Row</source>
        <translation>Dupliquer la ligne</translation>
    </message>
    <message>
        <source>Duplicate Rows</source>
        <translation>Dupliquer les lignes</translation>
    </message>
    <message>
        <source>Duplicated 1 row.</source>
        <translation>1 ligne dupliquée.</translation>
    </message>
    <message>
        <source>Duplicated %1 rows.</source>
        <translation>%1 lignes dupliquées.</translation>
    </message>
    <message>
        <source>Delete Row</source>
        <translation>Supprimer la ligne</translation>
    </message>
    <message>
        <source>Delete Rows</source>
        <translation>Supprimer les lignes</translation>
    </message>
    <message>
        <source>Deleted 1 row.</source>
        <translation>1 ligne supprimée.</translation>
    </message>
    <message>
        <source>Deleted %1 rows.</source>
        <translation>%1 lignes supprimées.</translation>
    </message>
    <message>
        <source>Move Row Up</source>
        <translation>Monter la ligne</translation>
    </message>
    <message>
        <source>Move Row Down</source>
        <translation>Descendre la ligne</translation>
    </message>
    <message>
        <source>Choose Wave File</source>
        <translation>Choisir un fichier WAV</translation>
    </message>
    <message>
        <source>Wave files (*.wav *.WAV);;All files (*)</source>
        <translation>Fichiers WAV (*.wav *.WAV);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Défini</translation>
    </message>
    <message>
        <source>Drop Wave File</source>
        <translation>Déposer un fichier WAV</translation>
    </message>
    <message>
        <source>Dropped into</source>
        <translation>Déposé dans</translation>
    </message>
    <message>
        <source>Delete Row&amp;s</source>
        <translation>&amp;Supprimer les lignes</translation>
    </message>
    <message>
        <source>&amp;Move Row Up</source>
        <translation>&amp;Monter la ligne</translation>
    </message>
</context>
<context>
    <name>WaveformView</name>
    <message>
        <source>Waveform</source>
        <translation>Forme d’onde</translation>
    </message>
    <message>
        <source>No sound rendered yet</source>
        <translation>Aucun son calculé pour l’instant</translation>
    </message>
    <message>
        <source>%1 samples per pixel</source>
        <translation>%1 échantillons par pixel</translation>
    </message>
    <message>
        <source>%1 pixels per sample</source>
        <translation>%1 pixels par échantillon</translation>
    </message>
</context>
<context>
    <name>WindowHelp</name>
    <message>
        <source>&lt;b&gt;The table of voices.&lt;/b&gt; Each row is one voice of 25 partials: its wave file name (&quot;sine.wav&quot; for sine partials), main volume, AM and FM wave files, main frequency in Hz, the amplitudes of harmonics 2 to 25 and the start phases of the 25 partials in radians. Type into a cell to replace its text; Enter, Tab and the arrow keys commit it and move on, F2 edits it in place and Escape drops the entry. A cell&apos;s tooltip says what its column takes.</source>
        <translation>&lt;b&gt;La table des voix.&lt;/b&gt; Chaque ligne est une voix de 25 partiels : son nom de fichier WAV (« sine.wav » pour des partiels sinusoïdaux), son volume principal, ses fichiers WAV de modulation AM et FM, sa fréquence principale en Hz, les amplitudes des harmoniques 2 à 25 et les phases de départ des 25 partiels en radians. Tapez dans une cellule pour remplacer son texte ; Entrée, Tab et les flèches le valident et passent à la suivante, F2 le modifie sur place et Échap abandonne la saisie. L’infobulle d’une cellule indique ce que sa colonne accepte.</translation>
    </message>
    <message>
        <source>Selects every cell of the table (Ctrl+A).</source>
        <translation>Sélectionne toutes les cellules de la table (Ctrl+A).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Duration (in seconds)&lt;/b&gt;: the length of the sound, a number from 0.001 to 1000. It is saved in the table file.</source>
        <translation>&lt;b&gt;Durée (en secondes)&lt;/b&gt; : la longueur du son, un nombre de 0,001 à 1000. Elle est enregistrée dans le fichier de la table.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Main Freq starts at harmonic N&lt;/b&gt;: a whole number from 1 to 100. The Main Frequency is harmonic N; the further partials are harmonics N + 1, N + 2, ... of the Main Frequency divided by N.</source>
        <translation>&lt;b&gt;La fréquence principale est l’harmonique N&lt;/b&gt; : un nombre entier de 1 à 100. La fréquence principale est l’harmonique N ; les partiels suivants sont les harmoniques N + 1, N + 2, ... de la fréquence principale divisée par N.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Volume Adjust&lt;/b&gt;: every voice&apos;s volume is multiplied by this number; any number, zero and negative ones included.</source>
        <translation>&lt;b&gt;Ajustement du volume&lt;/b&gt; : le volume de chaque voix est multiplié par ce nombre ; tout nombre, zéro et nombres négatifs compris.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Play Wave File&lt;/b&gt;: when checked, Make Wave File plays the file once it is written.</source>
        <translation>&lt;b&gt;Jouer le fichier WAV&lt;/b&gt; : coché, « Créer le fichier WAV » joue le fichier une fois écrit.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Make Wave File&lt;/b&gt; checks the fields, asks for the output file and renders every voice of the table into one 96 kHz mono 16-bit wave file (Ctrl+R).</source>
        <translation>&lt;b&gt;Créer le fichier WAV&lt;/b&gt; vérifie les champs, demande le fichier de sortie et rend chaque voix de la table dans un seul fichier WAV mono 16 bits à 96 kHz (Ctrl+R).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Open Table...&lt;/b&gt; opens a table file, asking first about unsaved changes (Ctrl+O).</source>
        <translation>&lt;b&gt;Ouvrir une table...&lt;/b&gt; ouvre un fichier de table, en demandant d’abord ce qu’il faut faire des modifications non enregistrées (Ctrl+O).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Save Table&lt;/b&gt; saves the table and the settings in the table file, and asks for a name the first time (Ctrl+S).</source>
        <translation>&lt;b&gt;Enregistrer la table&lt;/b&gt; enregistre la table et les réglages dans le fichier de la table, et demande un nom la première fois (Ctrl+S).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Preview&lt;/b&gt; renders the table, at most its first 10 s, into memory and plays it; no file is written (F5).</source>
        <translation>&lt;b&gt;Aperçu&lt;/b&gt; rend la table, au plus ses 10 premières secondes, en mémoire et la joue ; aucun fichier n’est écrit (F5).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Play/Stop&lt;/b&gt; plays the last sound, or stops the one playing (Space).</source>
        <translation>&lt;b&gt;Lire/Arrêter&lt;/b&gt; joue le dernier son, ou arrête celui qui joue (Espace).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Stop&lt;/b&gt; stops the player.</source>
        <translation>&lt;b&gt;Arrêt&lt;/b&gt; arrête la lecture.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Replay&lt;/b&gt; plays the last sound again, once.</source>
        <translation>&lt;b&gt;Rejouer&lt;/b&gt; joue encore une fois le dernier son.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Live Audition&lt;/b&gt; loops the preview and switches to the new sound after every accepted change of a cell, a field or a row.</source>
        <translation>&lt;b&gt;Écoute en direct&lt;/b&gt; joue l’aperçu en boucle et passe au nouveau son après chaque modification acceptée d’une cellule, d’un champ ou d’une ligne.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Output Device...&lt;/b&gt; chooses the audio device that plays the sound; the choice is remembered.</source>
        <translation>&lt;b&gt;Périphérique de sortie...&lt;/b&gt; choisit le périphérique audio qui joue le son ; le choix est mémorisé.</translation>
    </message>
    <message>
        <source>&lt;b&gt;The waveform&lt;/b&gt; of the last rendered sound or written file. The mouse wheel or + and - zoom in and out down to single samples, 0 shows the whole sound. Samples clamped at full scale are marked in red; a line shows the play position.</source>
        <translation>&lt;b&gt;La forme d’onde&lt;/b&gt; du dernier son rendu ou du dernier fichier écrit. La molette ou + et - zooment jusqu’aux échantillons isolés, 0 montre tout le son. Les échantillons écrêtés à pleine échelle sont marqués en rouge ; une ligne montre la position de lecture.</translation>
    </message>
    <message>
        <source>&lt;b&gt;The spectrum&lt;/b&gt; of the last rendered sound in dBFS (0 to -120) from 20 Hz to 48 kHz. Dashed lines mark the partials of the current row.</source>
        <translation>&lt;b&gt;Le spectre&lt;/b&gt; du dernier son rendu en dBFS (0 à -120) de 20 Hz à 48 kHz. Des lignes pointillées marquent les partiels de la ligne courante.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Reload&lt;/b&gt; opens the table file again as the other program left it.</source>
        <translation>&lt;b&gt;Recharger&lt;/b&gt; rouvre le fichier de la table tel que l’autre programme l’a laissé.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Keep This Table&lt;/b&gt; keeps the table as it is here; the next Save asks before it writes over the other program&apos;s file.</source>
        <translation>&lt;b&gt;Garder cette table&lt;/b&gt; garde la table telle qu’elle est ici ; le prochain enregistrement demande avant d’écraser le fichier de l’autre programme.</translation>
    </message>
    <message>
        <source>&lt;b&gt;And N more&lt;/b&gt; lists every message of the status line that does not fit in its three lines.</source>
        <translation>&lt;b&gt;Et N autres&lt;/b&gt; liste chaque message de la ligne d’état qui ne tient pas dans ses trois lignes.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Cancel Opening&lt;/b&gt; stops reading the table file; the table shown stays as it was.</source>
        <translation>&lt;b&gt;Annuler l’ouverture&lt;/b&gt; arrête la lecture du fichier de la table ; la table affichée reste telle qu’elle était.</translation>
    </message>
</context>
<context>
    <name>WindowMenus</name>
    <message>
        <source>V&amp;iew</source>
        <translation>Affic&amp;hage</translation>
    </message>
    <message>
        <source>&amp;Waveform</source>
        <translation>Forme d’&amp;onde</translation>
    </message>
    <message>
        <source>&amp;Spectrum</source>
        <translation>&amp;Spectre</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Zoom &amp;avant</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Zoom a&amp;rrière</translation>
    </message>
    <message>
        <source>Zoom to &amp;Fit</source>
        <translation>&amp;Tout afficher</translation>
    </message>
    <message>
        <source>Previe&amp;w</source>
        <translation>&amp;Aperçu</translation>
    </message>
    <message>
        <source>Pla&amp;y/Stop</source>
        <translation>&amp;Lire/Arrêter</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>Arrê&amp;t</translation>
    </message>
    <message>
        <source>&amp;Replay</source>
        <translation>&amp;Rejouer</translation>
    </message>
    <message>
        <source>&amp;Live Audition</source>
        <translation>Écoute en &amp;direct</translation>
    </message>
    <message>
        <source>Output &amp;Device...</source>
        <translation>&amp;Périphérique de sortie...</translation>
    </message>
    <message>
        <source>So&amp;und</source>
        <translation>&amp;Son</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Brimsol &amp;Manual</source>
        <translation>&amp;Manuel de Brimsol</translation>
    </message>
    <message>
        <source>&amp;What&apos;s This?</source>
        <translation>&amp;Qu’est-ce que c’est ?</translation>
    </message>
</context>
</TS>
