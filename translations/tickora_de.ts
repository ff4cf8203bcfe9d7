<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>Unknown exception</source>
        <translation>Unbekannte Ausnahme</translation>
    </message>
</context>
<context>
    <name>ChangedFileBar</name>
    <message>
        <source>The file was changed by another program.</source>
        <translation>Die Datei wurde von einem anderen Programm geändert.</translation>
    </message>
    <message>
        <source>The file was deleted or moved by another program.</source>
        <translation>Die Datei wurde von einem anderen Programm gelöscht oder verschoben.</translation>
    </message>
    <message numerus="yes">
        <source>%n added</source>
        <extracomment>Parts of &quot;Merged changes from another program: 3 added, 2 ticked, 1 removed.&quot;</extracomment>
        <translation>
            <numerusform>%n hinzugefügt</numerusform>
            <numerusform>%n hinzugefügt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ticked</source>
        <translation>
            <numerusform>%n abgehakt</numerusform>
            <numerusform>%n abgehakt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unticked</source>
        <translation>
            <numerusform>%n Häkchen entfernt</numerusform>
            <numerusform>%n Häkchen entfernt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n removed</source>
        <translation>
            <numerusform>%n entfernt</numerusform>
            <numerusform>%n entfernt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n renamed</source>
        <translation>
            <numerusform>%n umbenannt</numerusform>
            <numerusform>%n umbenannt</numerusform>
        </translation>
    </message>
    <message>
        <source>, </source>
        <extracomment>Between the parts of &quot;3 added, 2 ticked, 1 removed&quot;</extracomment>
        <translation>, </translation>
    </message>
    <message>
        <source>Merged changes from another program: %1.</source>
        <translation>Änderungen eines anderen Programms zusammengeführt: %1.</translation>
    </message>
    <message>
        <source>Merged changes from the conflict copy %1: %2.</source>
        <translation>Änderungen aus der Konfliktkopie %1 zusammengeführt: %2.</translation>
    </message>
    <message>
        <source>&amp;Undo merge</source>
        <translation>Zusammenführung &amp;rückgängig</translation>
    </message>
    <message>
        <source>Keep &amp;ours</source>
        <translation>&amp;Unsere behalten</translation>
    </message>
    <message>
        <source>Keep &amp;both</source>
        <translation>B&amp;eide behalten</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>Neu &amp;laden</translation>
    </message>
    <message>
        <source>&amp;Keep mine</source>
        <translation>&amp;Meine behalten</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;as…</source>
        <translation>Speichern u&amp;nter…</translation>
    </message>
    <message>
        <source>Sho&amp;w</source>
        <translation>&amp;Zeigen</translation>
    </message>
    <message>
        <source>Keep the&amp;irs</source>
        <translation>&amp;Fremde behalten</translation>
    </message>
    <message numerus="yes">
        <source>%n kept as named here</source>
        <extracomment>Items renamed both here and by another program, where the name given here was kept</extracomment>
        <translation>
            <numerusform>%n wie hier benannt behalten</numerusform>
            <numerusform>%n wie hier benannt behalten</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Try &apos;tickora --help&apos; for more information.
</source>
        <translation>Mehr dazu mit „tickora --help“.
</translation>
    </message>
    <message>
        <source>Tickora, a checklist editor.</source>
        <translation>Tickora, ein Editor für Checklisten.</translation>
    </message>
    <message>
        <source>Displays this help and exits.</source>
        <translation>Zeigt diese Hilfe und endet.</translation>
    </message>
    <message>
        <source>Displays the version and exits.</source>
        <translation>Zeigt die Version und endet.</translation>
    </message>
    <message>
        <source>Merges the checklists BASE, OURS and THEIRS item by item and writes the result to OURS, as a git merge driver does.</source>
        <translation>Führt die Checklisten BASE, OURS und THEIRS Eintrag für Eintrag zusammen und schreibt das Ergebnis nach OURS, wie ein Merge-Treiber von git.</translation>
    </message>
    <message>
        <source>Adds the unchecked item TEXT to the checklist FILE.</source>
        <translation>Fügt der Checkliste FILE den nicht abgehakten Eintrag TEXT hinzu.</translation>
    </message>
    <message>
        <source>Checks the item TEXT of FILE.</source>
        <translation>Hakt den Eintrag TEXT in FILE ab.</translation>
    </message>
    <message>
        <source>Clears the check mark of the item TEXT of FILE.</source>
        <translation>Entfernt das Häkchen des Eintrags TEXT in FILE.</translation>
    </message>
    <message>
        <source>Removes the item TEXT from FILE.</source>
        <translation>Entfernt den Eintrag TEXT aus FILE.</translation>
    </message>
    <message>
        <source>Lists FILE&apos;s items, one a line, after [x] or [ ].</source>
        <translation>Listet die Einträge von FILE auf, einen je Zeile, nach [x] oder [ ].</translation>
    </message>
    <message>
        <source>Writes the items of FILE to standard output as a Markdown checklist (md), as todo.txt (todo) or as plain text (txt).</source>
        <translation>Schreibt die Einträge von FILE auf die Standardausgabe, als Markdown-Checkliste (md), als todo.txt (todo) oder als reinen Text (txt).</translation>
    </message>
    <message>
        <source>The checklist (.tkr) to open. Put -- before a name that starts with &apos;-&apos;.</source>
        <translation>Die zu öffnende Checkliste (.tkr). Vor einem Namen, der mit „-“ beginnt, steht --.</translation>
    </message>
    <message>
        <source>Usage: tickora [options] [--] [checklist]
       tickora --merge BASE OURS THEIRS
       tickora --add|--tick|--untick|--remove TEXT FILE
       tickora --list FILE
       tickora --export md|todo|txt FILE</source>
        <translation>Aufruf: tickora [Optionen] [--] [Checkliste]
        tickora --merge BASE OURS THEIRS
        tickora --add|--tick|--untick|--remove TEXT FILE
        tickora --list FILE
        tickora --export md|todo|txt FILE</translation>
    </message>
    <message>
        <source>
When a Tickora window has FILE open, a command for scripts goes to that
window, which shows the change as an unsaved edit; otherwise FILE itself
is changed. The exit status is 0 on success and 1 when the command failed
(no such item, a duplicate, a file that cannot be read or written), with
the reason on standard error.
</source>
        <translation>
Hat ein Tickora-Fenster FILE geöffnet, geht ein Befehl für Skripte an dieses
Fenster, das die Änderung als ungespeicherte Bearbeitung zeigt; sonst wird
FILE selbst geändert. Der Rückgabewert ist 0 bei Erfolg und 1, wenn der
Befehl fehlschlug (kein solcher Eintrag, ein Duplikat, eine Datei, die sich
nicht lesen oder schreiben lässt), mit dem Grund auf der Standardfehlerausgabe.
</translation>
    </message>
    <message>
        <source>--merge takes three files: BASE OURS THEIRS</source>
        <translation>--merge nimmt drei Dateien: BASE OURS THEIRS</translation>
    </message>
    <message>
        <source>Give one of --%1, not more</source>
        <translation>Geben Sie eines von --%1 an, nicht mehr</translation>
    </message>
    <message>
        <source>--%1 takes one checklist FILE</source>
        <translation>--%1 nimmt eine Checkliste FILE</translation>
    </message>
    <message>
        <source>--export takes md, todo or txt, not &apos;%1&apos;</source>
        <translation>--export nimmt md, todo oder txt, nicht „%1“</translation>
    </message>
</context>
<context>
    <name>DebugLog</name>
    <message>
        <source>I/O error %1: %2 (%3)</source>
        <translation>E/A-Fehler %1: %2 (%3)</translation>
    </message>
</context>
<context>
    <name>DocumentSession</name>
    <message>
        <source>The contents of %1 have changed. Do you want to save the changes?</source>
        <translation>Der Inhalt von %1 wurde geändert. Möchten Sie die Änderungen speichern?</translation>
    </message>
    <message>
        <source>OK to overwrite %1</source>
        <translation>%1 überschreiben?</translation>
    </message>
</context>
<context>
    <name>Exception</name>
    <message>
        <source>Cannot open file %1</source>
        <translation>Datei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot open file %1 (%2)</source>
        <translation>Datei %1 kann nicht geöffnet werden (%2)</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Datei %1 kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Fehler beim Schreiben in den Stream</translation>
    </message>
    <message>
        <source>Invalid class typecast</source>
        <translation>Ungültige Typumwandlung</translation>
    </message>
    <message>
        <source>Cannot create file %1 (%2)</source>
        <translation>Datei %1 kann nicht erstellt werden (%2)</translation>
    </message>
    <message>
        <source>Stream write error (%1: %2)</source>
        <translation>Fehler beim Schreiben in den Stream (%1: %2)</translation>
    </message>
</context>
<context>
    <name>FileReplacer</name>
    <message>
        <source>%1 is a symbolic link; it was left as it is</source>
        <translation>%1 ist ein symbolischer Link; er wurde belassen, wie er ist</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Reached the end, continued from the top</source>
        <translation>Ende erreicht, weiter am Anfang</translation>
    </message>
    <message>
        <source>Reached the top, continued from the bottom</source>
        <translation>Anfang erreicht, weiter am Ende</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message numerus="yes">
        <source>%n found</source>
        <translation>
            <numerusform>%n gefunden</numerusform>
            <numerusform>%n gefunden</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>Hive</name>
    <message>
        <source>The registry file %1 cannot be read (%2); default settings apply.</source>
        <translation>Die Einstellungsdatei %1 kann nicht gelesen werden (%2); es gelten die Standardeinstellungen.</translation>
    </message>
    <message>
        <source>the registry file is damaged and could not be moved aside</source>
        <translation>die Einstellungsdatei ist beschädigt und konnte nicht beiseitegelegt werden</translation>
    </message>
    <message>
        <source>The registry file %1 is damaged (%2); it was kept as %3 and default settings apply.</source>
        <translation>Die Einstellungsdatei %1 ist beschädigt (%2); sie wurde als %3 aufbewahrt, und es gelten die Standardeinstellungen.</translation>
    </message>
    <message>
        <source>The registry file %1 is damaged (%2) and could not be moved aside; default settings apply and settings are not saved.</source>
        <translation>Die Einstellungsdatei %1 ist beschädigt (%2) und konnte nicht beiseitegelegt werden; es gelten die Standardeinstellungen, und Einstellungen werden nicht gespeichert.</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>the change was refused</source>
        <translation>die Änderung wurde abgelehnt</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>cannot lock %1</source>
        <translation>%1 kann nicht gesperrt werden</translation>
    </message>
</context>
<context>
    <name>ImportCleanup</name>
    <message>
        <source>The file %1 is empty</source>
        <translation>Die Datei %1 ist leer</translation>
    </message>
    <message>
        <source>The file %1 is only has 1 line</source>
        <translation>Die Datei %1 hat nur 1 Zeile</translation>
    </message>
    <message>
        <source>Line %1 in file %2 has more than 127 characters</source>
        <translation>Zeile %1 in Datei %2 hat mehr als 127 Zeichen</translation>
    </message>
</context>
<context>
    <name>ItemHistory</name>
    <message>
        <source>Tick</source>
        <translation>Abhaken</translation>
    </message>
    <message>
        <source>Untick</source>
        <translation>Häkchen entfernen</translation>
    </message>
    <message>
        <source>Rename item</source>
        <translation>Eintrag umbenennen</translation>
    </message>
    <message>
        <source>Insert item</source>
        <translation>Eintrag einfügen</translation>
    </message>
    <message>
        <source>Delete item</source>
        <translation>Eintrag löschen</translation>
    </message>
    <message>
        <source>Uncheck All</source>
        <translation>Alle Häkchen entfernen</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Zusammenführen</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Drop</source>
        <translation>Ablegen</translation>
    </message>
    <message>
        <source>Add item</source>
        <translation>Eintrag hinzufügen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>New Item</source>
        <extracomment>The caption a new item has until the user names it</extracomment>
        <translation>Neuer Eintrag</translation>
    </message>
    <message>
        <source>Checklist items</source>
        <translation>Checklisteneinträge</translation>
    </message>
    <message>
        <source>Checklist files|*.tkr|All files|*.*</source>
        <translation>Checklistendateien|*.tkr|Alle Dateien|*.*</translation>
    </message>
    <message>
        <source>Text files (*.txt)|*.txt|All files (*.*)|*.*</source>
        <translation>Textdateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>Unsaved changes cannot be kept for recovery</source>
        <translation>Ungespeicherte Änderungen können nicht zur Wiederherstellung aufbewahrt werden</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Modified   </source>
        <translation>Geändert   </translation>
    </message>
    <message>
        <source>Are you sure you want to clear all the checkboxes?</source>
        <translation>Sollen wirklich alle Häkchen entfernt werden?</translation>
    </message>
    <message>
        <source>An item called %1 already exists</source>
        <translation>Ein Eintrag namens %1 ist bereits vorhanden</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <extracomment>%1 is the step, as &quot;Tick&quot; or &quot;Delete item&quot;</extracomment>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>Wieder&amp;herstellen</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <extracomment>%1 is the step, as &quot;Tick&quot; or &quot;Delete item&quot;</extracomment>
        <translation>Wieder&amp;herstellen: %1</translation>
    </message>
    <message>
        <source>There are no items to print. The list is empty</source>
        <translation>Es gibt keine Einträge zum Drucken. Die Liste ist leer</translation>
    </message>
    <message>
        <source>%1 checked of %2</source>
        <translation>%1 von %2 abgehakt</translation>
    </message>
    <message>
        <source>Markdown checklist (*.md)|*.md|todo.txt (*.txt)|*.txt|Plain text (*.txt)|*.txt</source>
        <translation>Markdown-Checkliste (*.md)|*.md|todo.txt (*.txt)|*.txt|Reiner Text (*.txt)|*.txt</translation>
    </message>
    <message>
        <source>Task lists (*.md *.txt)|*.md;*.txt|All files (*.*)|*.*</source>
        <translation>Aufgabenlisten (*.md *.txt)|*.md;*.txt|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>the window could not carry it out</source>
        <translation>das Fenster konnte ihn nicht ausführen</translation>
    </message>
    <message>
        <source>1 line already in the list was left out</source>
        <translation>1 Zeile, die schon in der Liste steht, wurde ausgelassen</translation>
    </message>
    <message>
        <source>%1 lines already in the list were left out</source>
        <translation>%1 Zeilen, die schon in der Liste stehen, wurden ausgelassen</translation>
    </message>
    <message>
        <source>an item called &quot;%1&quot; is already in %2</source>
        <translation>ein Eintrag namens „%1“ ist schon in %2</translation>
    </message>
    <message>
        <source>no item called &quot;%1&quot; in %2</source>
        <translation>kein Eintrag namens „%1“ in %2</translation>
    </message>
    <message>
        <source>1 line of a caption already read was left out</source>
        <translation>1 Zeile mit einem schon gelesenen Namen wurde ausgelassen</translation>
    </message>
    <message>
        <source>%1 lines of captions already read were left out</source>
        <translation>%1 Zeilen mit schon gelesenen Namen wurden ausgelassen</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>Ab&amp;brechen</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorieren</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;Alle</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;ein für alle</translation>
    </message>
    <message>
        <source>Y&amp;es to All</source>
        <translation>J&amp;a für alle</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>OutsideChange</name>
    <message>
        <source>%1 was changed by another program. Do you want to overwrite it with your changes?</source>
        <translation>%1 wurde von einem anderen Programm geändert. Möchten Sie die Datei mit Ihren Änderungen überschreiben?</translation>
    </message>
    <message>
        <source>“%1” was renamed here to “%2” and by another program to “%3”.</source>
        <translation>„%1“ wurde hier in „%2“ und von einem anderen Programm in „%3“ umbenannt.</translation>
    </message>
    <message numerus="yes">
        <source> (%n more renamed differently on both sides.)</source>
        <translation>
            <numerusform> (%n weiterer auf beiden Seiten verschieden umbenannt.)</numerusform>
            <numerusform> (%n weitere auf beiden Seiten verschieden umbenannt.)</numerusform>
        </translation>
    </message>
    <message>
        <source>Reloaded: changed by another program</source>
        <translation>Neu geladen: von einem anderen Programm geändert</translation>
    </message>
    <message>
        <source>Moved the conflict copy %1 to the trash.</source>
        <translation>Die Konfliktkopie %1 wurde in den Papierkorb verschoben.</translation>
    </message>
</context>
<context>
    <name>PrintLayout</name>
    <message>
        <source>There is an item too wide to print</source>
        <translation>Ein Eintrag ist zu breit zum Drucken</translation>
    </message>
    <message>
        <source>The page is too short to print one row of the list</source>
        <translation>Die Seite ist zu kurz für eine Zeile der Liste</translation>
    </message>
</context>
<context>
    <name>Printer</name>
    <message>
        <source>Printing in progress</source>
        <translation>Es wird gerade gedruckt</translation>
    </message>
    <message>
        <source>The printer %1 cannot start a print job</source>
        <translation>Der Drucker %1 kann keinen Druckauftrag beginnen</translation>
    </message>
    <message>
        <source>Printer is not currently printing</source>
        <translation>Der Drucker druckt gerade nicht</translation>
    </message>
    <message>
        <source>The print job could not be finished</source>
        <translation>Der Druckauftrag konnte nicht abgeschlossen werden</translation>
    </message>
    <message>
        <source>The printer cannot start a new page</source>
        <translation>Der Drucker kann keine neue Seite beginnen</translation>
    </message>
</context>
<context>
    <name>ReadableFile</name>
    <message>
        <source>is a folder</source>
        <translation>ist ein Ordner</translation>
    </message>
    <message>
        <source>is a named pipe, not a file</source>
        <translation>ist eine benannte Pipe, keine Datei</translation>
    </message>
    <message>
        <source>is a device, not a file</source>
        <translation>ist ein Gerät, keine Datei</translation>
    </message>
    <message>
        <source>is a socket, not a file</source>
        <translation>ist ein Socket, keine Datei</translation>
    </message>
    <message>
        <source>is not a file</source>
        <translation>ist keine Datei</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>Datei nicht vorhanden</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>a part of its path is not a folder</source>
        <translation>ein Teil des Pfades ist kein Ordner</translation>
    </message>
    <message>
        <source>no space left</source>
        <translation>kein Speicherplatz mehr frei</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>der Datenträger ist schreibgeschützt</translation>
    </message>
    <message>
        <source>too many symbolic links</source>
        <translation>zu viele symbolische Links</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>der Name ist zu lang</translation>
    </message>
    <message>
        <source>input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>larger than %1 MB</source>
        <translation>größer als %1 MB</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>größer als %1 Byte</translation>
    </message>
</context>
<context>
    <name>Recovery</name>
    <message>
        <source>Tickora was not closed properly. Recover the unsaved changes to %1?</source>
        <translation>Tickora wurde nicht ordnungsgemäß beendet. Die ungespeicherten Änderungen an %1 wiederherstellen?</translation>
    </message>
    <message>
        <source>1 item</source>
        <translation>1 Eintrag</translation>
    </message>
    <message>
        <source>%1 items</source>
        <translation>%1 Einträge</translation>
    </message>
    <message>
        <source>

Changes of window %1 of %2, last kept %3: %4.</source>
        <translation>

Änderungen des Fensters %1 von %2, zuletzt aufbewahrt %3: %4.</translation>
    </message>
    <message>
        <source>

Their recovery file is %1; Yes recovers only those.</source>
        <translation>

Ihre Wiederherstellungsdatei ist %1; Ja stellt nur diese wieder her.</translation>
    </message>
    <message>
        <source>damaged: %1 of %2 items readable</source>
        <translation>beschädigt: %1 von %2 Einträgen lesbar</translation>
    </message>
</context>
<context>
    <name>Registry</name>
    <message>
        <source>Failed to create key %1</source>
        <translation>Schlüssel %1 konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>Ungültiger Datentyp für „%1“</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>Daten für „%1“ konnten nicht gesetzt werden</translation>
    </message>
</context>
<context>
    <name>Script</name>
    <message>
        <source>the window that has %1 open did not answer (%2)</source>
        <translation>das Fenster, das %1 geöffnet hat, hat nicht geantwortet (%2)</translation>
    </message>
    <message>
        <source>the window that has %1 open gave no answer</source>
        <translation>das Fenster, das %1 geöffnet hat, gab keine Antwort</translation>
    </message>
    <message>
        <source>tickora: no such command: %1
</source>
        <translation>tickora: kein solcher Befehl: %1
</translation>
    </message>
    <message>
        <source>an item needs a caption</source>
        <translation>ein Eintrag braucht einen Namen</translation>
    </message>
    <message>
        <source>a caption is one line; TEXT holds a line end</source>
        <translation>ein Name ist eine Zeile; TEXT enthält ein Zeilenende</translation>
    </message>
    <message>
        <source>an item called %1 is already in %2</source>
        <translation>ein Eintrag namens %1 ist schon in %2</translation>
    </message>
    <message>
        <source>no item called %1 in %2</source>
        <translation>kein Eintrag namens %1 in %2</translation>
    </message>
    <message>
        <source>%1 is busy: another command on it has not ended</source>
        <translation>%1 ist belegt: ein anderer Befehl darauf ist noch nicht beendet</translation>
    </message>
    <message>
        <source>cannot lock %1</source>
        <translation>%1 kann nicht gesperrt werden</translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source>Document state</source>
        <translation>Dokumentstatus</translation>
    </message>
    <message>
        <source>Checked items</source>
        <translation>Abgehakte Einträge</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>not the UTF-16 text its byte-order mark announces</source>
        <translation>nicht der UTF-16-Text, den seine Bytereihenfolge-Markierung ankündigt</translation>
    </message>
</context>
<context>
    <name>VersionLabel</name>
    <message>
        <source>&lt; No design info &gt;</source>
        <translation>&lt; Keine Entwurfsinfo &gt;</translation>
    </message>
    <message>
        <source>&lt; No Data Available &gt;</source>
        <translation>&lt; Keine Daten verfügbar &gt;</translation>
    </message>
    <message>
        <source>Error retrieving version info</source>
        <translation>Fehler beim Abrufen der Versionsinfo</translation>
    </message>
    <message>
        <source>No Version Info</source>
        <translation>Keine Versionsinfo</translation>
    </message>
</context>
<context>
    <name>WindowCommands</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;as</source>
        <translation>Speichern &amp;unter</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Insert item</source>
        <translation>Eintrag einfügen</translation>
    </message>
    <message>
        <source>Delete item</source>
        <translation>Eintrag löschen</translation>
    </message>
    <message>
        <source>&amp;Change item</source>
        <translation>Eintrag ä&amp;ndern</translation>
    </message>
    <message>
        <source>&amp;Find…</source>
        <translation>&amp;Suchen…</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>&amp;Vorheriges suchen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>Wieder&amp;herstellen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Alpha sort</source>
        <translation>&amp;Alphabetisch sortieren</translation>
    </message>
    <message>
        <source>Sort by &amp;unchecked</source>
        <translation>&amp;Nicht abgehakte zuerst</translation>
    </message>
    <message>
        <source>Sort by &amp;checked</source>
        <translation>A&amp;bgehakte zuerst</translation>
    </message>
    <message>
        <source>&amp;Font</source>
        <translation>&amp;Schriftart</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Uncheck All</source>
        <translation>&amp;Alle Häkchen entfernen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;View help</source>
        <translation>&amp;Hilfe anzeigen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
    </message>
    <message>
        <source>New checklist</source>
        <translation>Neue Checkliste</translation>
    </message>
    <message>
        <source>Open checklist file</source>
        <translation>Checklistendatei öffnen</translation>
    </message>
    <message>
        <source>Save checklist file</source>
        <translation>Checklistendatei speichern</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Insert checklist item</source>
        <translation>Checklisteneintrag einfügen</translation>
    </message>
    <message>
        <source>Deleted currect item</source>
        <translation>Aktuellen Eintrag löschen</translation>
    </message>
    <message>
        <source>Edit current item</source>
        <translation>Aktuellen Eintrag bearbeiten</translation>
    </message>
    <message>
        <source>Stay on top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Has no effect on this desktop: Wayland does not let a program keep its window above others</source>
        <translation>Hat auf diesem Desktop keine Wirkung: Wayland lässt kein Programm sein Fenster über anderen halten</translation>
    </message>
    <message>
        <source>Import &amp;tasks…</source>
        <translation>&amp;Aufgaben importieren…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>E&amp;xportieren…</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>C&amp;opy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Pa&amp;ste</source>
        <translation>Einf&amp;ügen</translation>
    </message>
</context>
</TS>
