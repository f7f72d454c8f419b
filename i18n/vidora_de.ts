<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AdminCamerasPage</name>
    <message>
        <source>Set</source>
        <translation>Setzen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>AdminRules</name>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Telem</source>
        <translation>Telem</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereig.</translation>
    </message>
    <message>
        <source>Admin</source>
        <translation>Admin</translation>
    </message>
    <message>
        <source>PWD</source>
        <translation>PWD</translation>
    </message>
    <message>
        <source>PW Once</source>
        <translation>PW einm.</translation>
    </message>
    <message>
        <source>View All</source>
        <translation>Alle seh.</translation>
    </message>
    <message>
        <source>MCI</source>
        <translation>MCI</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Web</source>
        <translation>Web</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>AdminSession</name>
    <message>
        <source>Timed out building user list</source>
        <translation>Zeitüberschreitung beim Erstellen der Benutzerliste</translation>
    </message>
    <message>
        <source>Timed out updating access rights</source>
        <translation>Zeitüberschreitung beim Ändern der Zugriffsrechte</translation>
    </message>
    <message>
        <source>Timed out waiting new user to be added</source>
        <translation>Zeitüberschreitung beim Anlegen des neuen Benutzers</translation>
    </message>
    <message>
        <source>Timed out waiting for user to be deleted</source>
        <translation>Zeitüberschreitung beim Löschen des Benutzers</translation>
    </message>
    <message>
        <source>Timed out waiting for password change</source>
        <translation>Zeitüberschreitung bei der Passwortänderung</translation>
    </message>
    <message>
        <source>Access to setup denied</source>
        <translation>Zugriff auf die Einrichtung verweigert</translation>
    </message>
    <message>
        <source>Building user list ... Please Wait...</source>
        <translation>Benutzerliste wird erstellt ... Bitte warten...</translation>
    </message>
    <message>
        <source>Cannot remove your own admin access rights</source>
        <translation>Eigene Administratorrechte können nicht entfernt werden</translation>
    </message>
    <message>
        <source>Login as a different administrator and remove</source>
        <translation>Als anderer Administrator anmelden und entfernen</translation>
    </message>
    <message>
        <source>Web access disables admin rights</source>
        <translation>Webzugriff hebt Administratorrechte auf</translation>
    </message>
    <message>
        <source>Login as a different administrator</source>
        <translation>Als anderer Administrator anmelden,</translation>
    </message>
    <message>
        <source>to enable web access for this user</source>
        <translation>um diesem Benutzer Webzugriff zu geben</translation>
    </message>
    <message>
        <source>Saving ... Please Wait</source>
        <translation>Speichern ... Bitte warten</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>Failed to add new user</source>
        <translation>Neuer Benutzer konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>User added</source>
        <translation>Benutzer angelegt</translation>
    </message>
    <message>
        <source>You must select a user</source>
        <translation>Bitte einen Benutzer auswählen</translation>
    </message>
    <message>
        <source>User &apos;%1&apos; cannot be removed</source>
        <translation>Benutzer &apos;%1&apos; kann nicht entfernt werden</translation>
    </message>
    <message>
        <source>To disable this user remove all access rights</source>
        <translation>Zum Sperren alle Zugriffsrechte dieses Benutzers entfernen</translation>
    </message>
    <message>
        <source>Cannot delete yourself</source>
        <translation>Sie können sich nicht selbst löschen</translation>
    </message>
    <message>
        <source>Failed to delete user</source>
        <translation>Benutzer konnte nicht gelöscht werden</translation>
    </message>
    <message>
        <source>User deleted</source>
        <translation>Benutzer gelöscht</translation>
    </message>
    <message>
        <source>Password update failed</source>
        <translation>Passwortänderung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Password updated</source>
        <translation>Passwort geändert</translation>
    </message>
</context>
<context>
    <name>ArchiveFiles</name>
    <message>
        <source>NEVER</source>
        <translation>NIE</translation>
    </message>
    <message>
        <source>CUSTOM</source>
        <translation>EIGENE</translation>
    </message>
</context>
<context>
    <name>ArchiveMenu</name>
    <message>
        <source>Open Archive...</source>
        <translation>Archiv öffnen...</translation>
    </message>
    <message>
        <source>Close Archive</source>
        <translation>Archiv schließen</translation>
    </message>
    <message>
        <source>Archives (*.qxi *.qxi[0-9][0-9][0-9][0-9])</source>
        <translation>Archive (*.qxi *.qxi[0-9][0-9][0-9][0-9])</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Open Archive</source>
        <translation>Archiv öffnen</translation>
    </message>
</context>
<context>
    <name>ArchiveSession</name>
    <message>
        <source>The archive cannot be played:
%1</source>
        <translation>Das Archiv kann nicht abgespielt werden:
%1</translation>
    </message>
</context>
<context>
    <name>CameraButtonPanel</name>
    <message>
        <source>Camera %1</source>
        <translation>Kamera %1</translation>
    </message>
    <message>
        <source>Camera 9</source>
        <translation>Kamera 9</translation>
    </message>
    <message>
        <source>Camera 9, second row</source>
        <translation>Kamera 9, zweite Reihe</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Voll</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>Multi</translation>
    </message>
    <message>
        <source>One camera (Ctrl+1)</source>
        <translation>Eine Kamera (Strg+1)</translation>
    </message>
    <message>
        <source>Ctrl+1</source>
        <translation>Ctrl+1</translation>
    </message>
    <message>
        <source>Next multi-camera layout; right-click for the list (Ctrl+M)</source>
        <translation>Nächste Mehrfachansicht; Rechtsklick für die Liste (Strg+M)</translation>
    </message>
    <message>
        <source>Ctrl+M</source>
        <translation>Ctrl+M</translation>
    </message>
    <message>
        <source>Lo</source>
        <translation>Lo</translation>
    </message>
    <message>
        <source>Med</source>
        <translation>Med</translation>
    </message>
    <message>
        <source>Hi</source>
        <translation>Hi</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Resolution to suit the tiles</source>
        <translation>Auflösung passend zu den Kacheln</translation>
    </message>
    <message>
        <source>Low resolution</source>
        <translation>Niedrige Auflösung</translation>
    </message>
    <message>
        <source>Medium resolution</source>
        <translation>Mittlere Auflösung</translation>
    </message>
    <message>
        <source>High resolution</source>
        <translation>Hohe Auflösung</translation>
    </message>
</context>
<context>
    <name>CameraChoice</name>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
</context>
<context>
    <name>CameraPopupMenu</name>
    <message>
        <source>Full Screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Aspect Ratio</source>
        <translation>Seitenverhältnis</translation>
    </message>
    <message>
        <source>Always On Top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Save Snapshot</source>
        <translation>Standbild speichern</translation>
    </message>
    <message>
        <source>Save AVI</source>
        <translation>AVI speichern</translation>
    </message>
    <message>
        <source>Stop AVI</source>
        <translation>AVI beenden</translation>
    </message>
    <message>
        <source>Stretch to fill</source>
        <translation>Auf Kachel strecken</translation>
    </message>
</context>
<context>
    <name>CameraSelection</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>This unit has no cameras attached</source>
        <translation>Keine Kameras an diesem Gerät angeschlossen</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>control messages over TCP instead of UDP</source>
        <translation>Steuermeldungen über TCP statt UDP</translation>
    </message>
    <message>
        <source>ask the unit for sound with the pictures</source>
        <translation>Ton mit den Bildern vom Gerät anfordern</translation>
    </message>
    <message>
        <source>the layout once the session is up (FULL ... SIXTEEN)</source>
        <translation>die Ansicht nach dem Verbinden (FULL ... SIXTEEN)</translation>
    </message>
    <message>
        <source>read the password from the first line of PATH</source>
        <translation>das Passwort aus der ersten Zeile von PATH lesen</translation>
    </message>
    <message>
        <source>/PATH/TO/CONNECTION_FILE.qxv</source>
        <translation>/PFAD/ZUR/VERBINDUNGSDATEI.qxv</translation>
    </message>
    <message>
        <source>Forms: %1</source>
        <translation>Formen: %1</translation>
    </message>
    <message>
        <source>FULL: full screen once connected, FULLMAX: full screen and maximised</source>
        <translation>FULL: Vollbild nach dem Verbinden, FULLMAX: Vollbild und maximiert</translation>
    </message>
    <message>
        <source>Help: %1; %2 prints the version</source>
        <translation>Hilfe: %1; %2 gibt die Version aus</translation>
    </message>
    <message>
        <source>Switches, anywhere on the line:</source>
        <translation>Schalter, überall in der Zeile:</translation>
    </message>
    <message>
        <source>ARCHIVE.qxi (played without a unit)</source>
        <translation>ARCHIV.qxi (ohne Gerät abgespielt)</translation>
    </message>
    <message>
        <source>open the camera wall FILE</source>
        <translation>die Kamerawand FILE öffnen</translation>
    </message>
</context>
<context>
    <name>CompressionDialog</name>
    <message>
        <source>Video Compression</source>
        <translation>Videokompression</translation>
    </message>
    <message>
        <source>Compressor:</source>
        <translation>Kompressor:</translation>
    </message>
    <message>
        <source>Compression Quality:</source>
        <translation>Kompressionsqualität:</translation>
    </message>
</context>
<context>
    <name>ConnectionLifecycle</name>
    <message>
        <source>Disconnecting will cancel current file export</source>
        <translation>Trennen bricht den laufenden Dateiexport ab</translation>
    </message>
    <message>
        <source>Do you wish to disconnect?</source>
        <translation>Möchten Sie die Verbindung trennen?</translation>
    </message>
    <message>
        <source>File export in progress</source>
        <translation>Dateiexport läuft</translation>
    </message>
    <message>
        <source>Invalid IP Address</source>
        <translation>Ungültige IP-Adresse</translation>
    </message>
    <message>
        <source>You must specify a unit to connect to</source>
        <translation>Bitte ein Gerät zum Verbinden angeben</translation>
    </message>
    <message>
        <source>Upgrade viewer to version </source>
        <translation>Viewer aktualisieren auf Version </translation>
    </message>
    <message>
        <source>Connection rejected : Server Busy</source>
        <translation>Verbindung abgelehnt : Server ausgelastet</translation>
    </message>
    <message>
        <source>Maximum login attempts exceeded</source>
        <translation>Maximale Anzahl Anmeldeversuche überschritten</translation>
    </message>
    <message>
        <source>Please login...</source>
        <translation>Bitte anmelden...</translation>
    </message>
    <message>
        <source>Incorrect - Please login...</source>
        <translation>Falsch - Bitte anmelden...</translation>
    </message>
    <message>
        <source>Please change your password</source>
        <translation>Bitte ändern Sie Ihr Passwort</translation>
    </message>
    <message>
        <source>This unit has no attached cameras</source>
        <translation>An diesem Gerät sind keine Kameras angeschlossen</translation>
    </message>
    <message>
        <source>Connected using slow link - Image stream suspended</source>
        <translation>Langsame Verbindung - Bildübertragung angehalten</translation>
    </message>
    <message>
        <source>Change camera to resume</source>
        <translation>Zum Fortsetzen Kamera wechseln</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einrichtung</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Connection to unit timed out</source>
        <translation>Zeitüberschreitung der Verbindung zum Gerät</translation>
    </message>
</context>
<context>
    <name>CustomButton</name>
    <message>
        <source>Custom program</source>
        <translation>Eigenes Programm</translation>
    </message>
</context>
<context>
    <name>Discovery</name>
    <message>
        <source>Local Broadcast Base Port not set</source>
        <translation>Lokaler Broadcast-Basisport nicht festgelegt</translation>
    </message>
</context>
<context>
    <name>EventCopy</name>
    <message>
        <source>You must select an event</source>
        <translation>Bitte ein Ereignis auswählen</translation>
    </message>
    <message>
        <source>There no images available</source>
        <translation>Keine Bilder vorhanden</translation>
    </message>
    <message>
        <source>Failed to obtain event details</source>
        <translation>Ereignisdetails konnten nicht abgerufen werden</translation>
    </message>
</context>
<context>
    <name>EventPanel</name>
    <message>
        <source>Event Filter</source>
        <translation>Ereignisfilter</translation>
    </message>
    <message>
        <source>Event Log</source>
        <translation>Ereignisprotokoll</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Liste</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Auto Update</source>
        <translation>Autom. aktualisieren</translation>
    </message>
    <message>
        <source>Still</source>
        <translation>Standbild</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Activity</source>
        <translation>Aktivität</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Stichwort</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Beide</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Camera Select</source>
        <translation>Kamerawahl</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
</context>
<context>
    <name>ExportPayloadCheck</name>
    <message>
        <source>The unit sent a damaged picture</source>
        <translation>Das Gerät hat ein beschädigtes Bild gesendet</translation>
    </message>
    <message>
        <source>The unit sent a picture of a camera not asked for</source>
        <translation>Das Gerät hat ein Bild einer nicht angeforderten Kamera gesendet</translation>
    </message>
    <message>
        <source>The unit sent a picture outside the requested span</source>
        <translation>Das Gerät hat ein Bild außerhalb des angeforderten Zeitraums gesendet</translation>
    </message>
    <message>
        <source>The unit sent a picture out of time order</source>
        <translation>Das Gerät hat ein Bild in falscher zeitlicher Reihenfolge gesendet</translation>
    </message>
    <message>
        <source>The unit sent more pictures of one moment than a recording holds</source>
        <translation>Das Gerät hat mehr Bilder eines Zeitpunkts gesendet, als eine Aufzeichnung enthält</translation>
    </message>
</context>
<context>
    <name>ExportWorkflow</name>
    <message>
        <source>File export failed</source>
        <translation>Dateiexport fehlgeschlagen</translation>
    </message>
    <message>
        <source>File Error</source>
        <translation>Dateifehler</translation>
    </message>
    <message>
        <source>Failed to create file!</source>
        <translation>Datei konnte nicht angelegt werden!</translation>
    </message>
    <message>
        <source>File export in progress</source>
        <translation>Dateiexport läuft</translation>
    </message>
    <message>
        <source>File Export</source>
        <translation>Dateiexport</translation>
    </message>
    <message>
        <source>Do you want to cancel it?</source>
        <translation>Möchten Sie ihn abbrechen?</translation>
    </message>
    <message>
        <source>Data Connection rejected : Server Busy</source>
        <translation>Datenverbindung abgelehnt : Server ausgelastet</translation>
    </message>
    <message>
        <source>Maximum login attempts exceeded</source>
        <translation>Maximale Anzahl Anmeldeversuche überschritten</translation>
    </message>
    <message>
        <source>Incorrect - Please login...</source>
        <translation>Falsch - Bitte anmelden...</translation>
    </message>
    <message>
        <source>Access Denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Current user not in file export realm</source>
        <translation>Benutzer hat kein Recht zum Dateiexport</translation>
    </message>
    <message>
        <source>Data Connection Rejected : Reason Unknown</source>
        <translation>Datenverbindung abgelehnt : Grund unbekannt</translation>
    </message>
    <message>
        <source>Fatal Error</source>
        <translation>Schwerer Fehler</translation>
    </message>
    <message>
        <source>Cannot change password via data channel</source>
        <translation>Passwort kann nicht über den Datenkanal geändert werden</translation>
    </message>
    <message>
        <source>Data Connection Rejected : Unit out of memory error</source>
        <translation>Datenverbindung abgelehnt : Gerät ohne freien Speicher</translation>
    </message>
    <message>
        <source>Data Connection Rejected : Corrupt users file</source>
        <translation>Datenverbindung abgelehnt : Benutzerdatei beschädigt</translation>
    </message>
    <message>
        <source>Data Connection Rejected : Unrecognized case</source>
        <translation>Datenverbindung abgelehnt : Unbekannter Fall</translation>
    </message>
    <message>
        <source>File export failure</source>
        <translation>Fehler beim Dateiexport</translation>
    </message>
    <message>
        <source>Unable to open file for writing</source>
        <translation>Datei kann nicht zum Schreiben geöffnet werden</translation>
    </message>
    <message>
        <source>Export Cancelled</source>
        <translation>Export abgebrochen</translation>
    </message>
    <message>
        <source>Unable to open file for writing: %1</source>
        <translation>Datei kann nicht zum Schreiben geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Write to file failed</source>
        <translation>Schreiben in die Datei fehlgeschlagen</translation>
    </message>
    <message>
        <source>Write to file failed: %1</source>
        <translation>Schreiben in die Datei fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>File export complete</source>
        <translation>Dateiexport abgeschlossen</translation>
    </message>
    <message>
        <source>File export cancelled</source>
        <translation>Dateiexport abgebrochen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>No images were found</source>
        <translation>Es wurden keine Bilder gefunden</translation>
    </message>
    <message>
        <source>The unit closed the data channel after %1 pictures, before the end of the export</source>
        <translation>Das Gerät hat den Datenkanal nach %1 Bildern vor dem Ende des Exports geschlossen</translation>
    </message>
    <message>
        <source>The unit refused the login</source>
        <translation>Das Gerät hat die Anmeldung abgelehnt</translation>
    </message>
    <message>
        <source>%1 after %2 pictures</source>
        <translation>%1 (nach %2 Bildern)</translation>
    </message>
    <message>
        <source>File export cancelled by the unit</source>
        <translation>Dateiexport vom Gerät abgebrochen</translation>
    </message>
    <message>
        <source>File export failed: the unit ended the export with status %1</source>
        <translation>Dateiexport fehlgeschlagen: Das Gerät hat den Export mit Status %1 beendet</translation>
    </message>
    <message>
        <source>The unit ended the data channel after %1 pictures, before the end of the export</source>
        <translation>Das Gerät hat den Datenkanal nach %1 Bildern vor dem Ende des Exports beendet</translation>
    </message>
    <message>
        <source>Unit unreachable: could not open the data channel</source>
        <translation>Gerät nicht erreichbar: Der Datenkanal konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Timed out: the unit sent nothing for %1 s after %2 pictures, before the end of the export</source>
        <translation>Zeitüberschreitung: Das Gerät hat nach %2 Bildern %1 s lang nichts gesendet, vor dem Ende des Exports</translation>
    </message>
</context>
<context>
    <name>FileExportUi</name>
    <message>
        <source>File Export</source>
        <translation>Dateiexport</translation>
    </message>
    <message>
        <source>Mark Start</source>
        <translation>Start markieren</translation>
    </message>
    <message>
        <source>Mark End</source>
        <translation>Ende markieren</translation>
    </message>
    <message>
        <source>Clear Markers</source>
        <translation>Marken löschen</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Eigene</translation>
    </message>
    <message>
        <source>Cancel Export</source>
        <translation>Export abbrechen</translation>
    </message>
    <message>
        <source>File Error</source>
        <translation>Dateifehler</translation>
    </message>
    <message>
        <source>File already exists - Do you want to overwrite?</source>
        <translation>Datei existiert bereits - Möchten Sie sie überschreiben?</translation>
    </message>
    <message>
        <source>Select location for copy data</source>
        <translation>Speicherort für die Kopie wählen</translation>
    </message>
    <message>
        <source>Image files (*.qxi)</source>
        <translation>Bilddateien (*.qxi)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>Please Wait...</source>
        <translation>Bitte warten...</translation>
    </message>
</context>
<context>
    <name>LayoutMenu</name>
    <message>
        <source>Aspect Ratio</source>
        <translation>Seitenverhältnis</translation>
    </message>
</context>
<context>
    <name>Layouts</name>
    <message>
        <source>Full</source>
        <translation>Voll</translation>
    </message>
    <message>
        <source>Quad</source>
        <translation>Quad</translation>
    </message>
    <message>
        <source>Five Plus One</source>
        <translation>Fünf plus eins</translation>
    </message>
    <message>
        <source>Six</source>
        <translation>Sechs</translation>
    </message>
    <message>
        <source>Nine</source>
        <translation>Neun</translation>
    </message>
    <message>
        <source>Eight Plus Two</source>
        <translation>Acht plus zwei</translation>
    </message>
    <message>
        <source>Twelve Plus One</source>
        <translation>Zwölf plus eins</translation>
    </message>
    <message>
        <source>Sixteen</source>
        <translation>Sechzehn</translation>
    </message>
</context>
<context>
    <name>OpenArchive</name>
    <message>
        <source>The file holds no pictures.</source>
        <translation>Die Datei enthält keine Bilder.</translation>
    </message>
</context>
<context>
    <name>PeriodFields</name>
    <message>
        <source>From time</source>
        <translation>Ab Uhrzeit</translation>
    </message>
    <message>
        <source>From date</source>
        <translation>Ab Datum</translation>
    </message>
    <message>
        <source>To time</source>
        <translation>Bis Uhrzeit</translation>
    </message>
    <message>
        <source>To date</source>
        <translation>Bis Datum</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
</context>
<context>
    <name>PlaybackPanel</name>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Live pictures</source>
        <translation>Livebilder</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>Rücklauf</translation>
    </message>
    <message>
        <source>Rewind (double-click: faster)</source>
        <translation>Rücklauf (Doppelklick: schneller)</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Frame Back</source>
        <translation>Bild zurück</translation>
    </message>
    <message>
        <source>One frame back</source>
        <translation>Ein Bild zurück</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Play recorded pictures</source>
        <translation>Aufgezeichnete Bilder abspielen</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Ctrl+Space</source>
        <translation>Ctrl+Space</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorlauf</translation>
    </message>
    <message>
        <source>Fast forward (double-click: faster)</source>
        <translation>Schneller Vorlauf (Doppelklick: schneller)</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>Frame On</source>
        <translation>Bild vor</translation>
    </message>
    <message>
        <source>One frame forward</source>
        <translation>Ein Bild vorwärts</translation>
    </message>
    <message>
        <source>Ctrl+.</source>
        <translation>Ctrl+.</translation>
    </message>
    <message>
        <source>Replay speed</source>
        <translation>Wiedergabetempo</translation>
    </message>
    <message>
        <source>Go to time</source>
        <translation>Gehe zu Uhrzeit</translation>
    </message>
    <message>
        <source>Go to date</source>
        <translation>Gehe zu Datum</translation>
    </message>
    <message>
        <source>Goto</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>Play from the time and date given</source>
        <translation>Ab angegebener Zeit und Datum abspielen</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>hint (shortcut)</comment>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>PosSearch</name>
    <message>
        <source>POS Export</source>
        <translation>POS-Export</translation>
    </message>
    <message>
        <source>Pos export in progress</source>
        <translation>POS-Export läuft</translation>
    </message>
    <message>
        <source>POS request not authorised</source>
        <translation>POS-Anfrage nicht berechtigt</translation>
    </message>
    <message>
        <source>No POS data found</source>
        <translation>Keine POS-Daten gefunden</translation>
    </message>
    <message>
        <source>POS request refused (code %1)</source>
        <translation>POS-Anfrage abgelehnt (Code %1)</translation>
    </message>
    <message>
        <source>Data error</source>
        <translation>Datenfehler</translation>
    </message>
    <message>
        <source>POS lines request timed out</source>
        <translation>Zeitüberschreitung der POS-Zeilenanfrage</translation>
    </message>
    <message>
        <source>POS data request timed out</source>
        <translation>Zeitüberschreitung der POS-Datenanfrage</translation>
    </message>
</context>
<context>
    <name>ProgressText</name>
    <message>
        <source>%1 MB written, %2 MB/s, %3% of the range</source>
        <translation>%1 MB geschrieben, %2 MB/s, %3% des Bereichs</translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation>, noch etwa %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 h</translation>
    </message>
</context>
<context>
    <name>RecordingUi</name>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
</context>
<context>
    <name>SessionWindowView</name>
    <message>
        <source>Feature not available</source>
        <translation>Funktion nicht verfügbar</translation>
    </message>
    <message>
        <source>Camera not available</source>
        <translation>Kamera nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>TClientDisplay</name>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>Rücklauf</translation>
    </message>
    <message>
        <source>Frame Review</source>
        <translation>Bild zurück</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorlauf</translation>
    </message>
    <message>
        <source>Frame Advance</source>
        <translation>Bild vor</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Voll</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>Multi</translation>
    </message>
    <message>
        <source>More buttons</source>
        <translation>Weitere Tasten</translation>
    </message>
</context>
<context>
    <name>TUDPBroadcast</name>
    <message>
        <source>Failed to bind a local address</source>
        <translation>Lokale Adresse konnte nicht gebunden werden</translation>
    </message>
    <message>
        <source>Error sending message %1</source>
        <translation>Fehler beim Senden der Nachricht %1</translation>
    </message>
</context>
<context>
    <name>TelemetryPanel</name>
    <message>
        <source>Tilt up and pan left</source>
        <translation>Nach oben neigen und nach links schwenken</translation>
    </message>
    <message>
        <source>Tilt up (Up arrow in full-screen view)</source>
        <translation>Nach oben neigen (Pfeil hoch in der Vollbildansicht)</translation>
    </message>
    <message>
        <source>Tilt up and pan right</source>
        <translation>Nach oben neigen und nach rechts schwenken</translation>
    </message>
    <message>
        <source>Pan left (Left arrow in full-screen view)</source>
        <translation>Nach links schwenken (Pfeil links in der Vollbildansicht)</translation>
    </message>
    <message>
        <source>Pan right (Right arrow in full-screen view)</source>
        <translation>Nach rechts schwenken (Pfeil rechts in der Vollbildansicht)</translation>
    </message>
    <message>
        <source>Tilt down and pan left</source>
        <translation>Nach unten neigen und nach links schwenken</translation>
    </message>
    <message>
        <source>Tilt down (Down arrow in full-screen view)</source>
        <translation>Nach unten neigen (Pfeil runter in der Vollbildansicht)</translation>
    </message>
    <message>
        <source>Tilt down and pan right</source>
        <translation>Nach unten neigen und nach rechts schwenken</translation>
    </message>
    <message>
        <source>Zoom +</source>
        <translation>Zoom +</translation>
    </message>
    <message>
        <source>Zoom -</source>
        <translation>Zoom -</translation>
    </message>
    <message>
        <source>Near</source>
        <translation>Nah</translation>
    </message>
    <message>
        <source>Focus near (Page Up in full-screen view)</source>
        <translation>Fokus nah (Bild auf in der Vollbildansicht)</translation>
    </message>
    <message>
        <source>Far</source>
        <translation>Fern</translation>
    </message>
    <message>
        <source>Focus far (Page Down in full-screen view)</source>
        <translation>Fokus fern (Bild ab in der Vollbildansicht)</translation>
    </message>
    <message>
        <source>Wash</source>
        <translation>Spülen</translation>
    </message>
    <message>
        <source>Washer, while held</source>
        <translation>Scheibenwaschanlage, solange gedrückt</translation>
    </message>
    <message>
        <source>Wipe</source>
        <translation>Wischen</translation>
    </message>
    <message>
        <source>Wiper on or off</source>
        <translation>Wischer ein oder aus</translation>
    </message>
    <message>
        <source>Lamp</source>
        <translation>Lampe</translation>
    </message>
    <message>
        <source>Lamp on or off</source>
        <translation>Lampe ein oder aus</translation>
    </message>
    <message>
        <source>Auto Pan</source>
        <translation>Autoschwenk</translation>
    </message>
    <message>
        <source>Auto pan on or off</source>
        <translation>Automatisches Schwenken ein oder aus</translation>
    </message>
    <message>
        <source>Patrol</source>
        <translation>Rundgang</translation>
    </message>
    <message>
        <source>Patrol the presets on or off</source>
        <translation>Rundgang über die Presets ein oder aus</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>Show or hide the preset keypad</source>
        <translation>Preset-Tastenfeld zeigen oder verbergen</translation>
    </message>
    <message>
        <source>Preset digit %1 (keypad %1 in full-screen view)</source>
        <translation>Preset-Ziffer %1 (Ziffernblock %1 in der Vollbildansicht)</translation>
    </message>
    <message>
        <source>Preset number</source>
        <translation>Preset-Nummer</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>Go to the preset (Enter in full-screen view)</source>
        <translation>Zum Preset fahren (Eingabe in der Vollbildansicht)</translation>
    </message>
    <message>
        <source>Save  Preset</source>
        <translation>Preset speichern</translation>
    </message>
    <message>
        <source>Clear Preset</source>
        <translation>Preset löschen</translation>
    </message>
    <message>
        <source>Go to the preset (Enter in full-screen view); right-click to save or clear it</source>
        <translation>Zum Preset fahren (Eingabe in der Vollbildansicht); Rechtsklick zum Speichern oder Löschen</translation>
    </message>
    <message>
        <source>Zoom in, slowly with Ctrl (Insert, or Home slowly, in full-screen view)</source>
        <translation>Hineinzoomen, langsam mit Strg (Einfg, oder langsam Pos1, in der Vollbildansicht)</translation>
    </message>
    <message>
        <source>Zoom out, slowly with Ctrl (Delete, or End slowly, in full-screen view)</source>
        <translation>Herauszoomen, langsam mit Strg (Entf, oder langsam Ende, in der Vollbildansicht)</translation>
    </message>
</context>
<context>
    <name>TestPanel</name>
    <message>
        <source>TEST PANEL</source>
        <translation>TESTFELD</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>SCHLIESSEN</translation>
    </message>
    <message>
        <source>UDP Port</source>
        <translation>UDP-Port</translation>
    </message>
    <message>
        <source>System Status</source>
        <translation>Systemstatus</translation>
    </message>
    <message>
        <source>Active Quad</source>
        <translation>Aktives Quad</translation>
    </message>
    <message>
        <source>Active Quad %1</source>
        <translation>Aktives Quad %1</translation>
    </message>
    <message>
        <source>Activity Detection</source>
        <translation>Aktivitätserkennung</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
    <message>
        <source>Unit ID</source>
        <translation>Geräte-ID</translation>
    </message>
    <message>
        <source>Previous Instance control (required)</source>
        <translation>Steuerung früherer Instanz (nötig)</translation>
    </message>
    <message>
        <source>Instances</source>
        <translation>Instanzen</translation>
    </message>
    <message>
        <source>Handle</source>
        <translation>Handle</translation>
    </message>
    <message>
        <source>UDP Check</source>
        <translation>UDP-Prüfung</translation>
    </message>
    <message>
        <source>Ignore UDP Check Reply</source>
        <translation>UDP-Prüfantwort ignorieren</translation>
    </message>
    <message>
        <source>Force TCP</source>
        <translation>TCP erzwingen</translation>
    </message>
    <message>
        <source>Stop Reading from Socket</source>
        <translation>Lesen vom Socket beenden</translation>
    </message>
    <message>
        <source>Image Timeout</source>
        <translation>Bild-Zeitlimit</translation>
    </message>
    <message>
        <source>Ignore Image Timeout</source>
        <translation>Bild-Zeitlimit ignorieren</translation>
    </message>
    <message>
        <source>Use Default Timeout</source>
        <translation>Standard-Zeitlimit nutzen</translation>
    </message>
    <message>
        <source>Use Custom Timeout</source>
        <translation>Eigenes Zeitlimit nutzen</translation>
    </message>
    <message>
        <source>Custom Timeout</source>
        <translation>Eigenes Zeitlimit</translation>
    </message>
    <message>
        <source>Audio Enabled</source>
        <translation>Audio aktiviert</translation>
    </message>
    <message>
        <source>OEM</source>
        <translation>OEM</translation>
    </message>
    <message>
        <source>Custom launch</source>
        <translation>Eigener Start</translation>
    </message>
    <message>
        <source>Get Bitmap Positions</source>
        <translation>Bitmap-Positionen holen</translation>
    </message>
    <message>
        <source>Bitmap Positions</source>
        <translation>Bitmap-Positionen</translation>
    </message>
    <message>
        <source>Pos Text</source>
        <translation>POS-Text</translation>
    </message>
</context>
<context>
    <name>TfrmAddEditMailRecipient</name>
    <message>
        <source>e-mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TfrmAddPassword</name>
    <message>
        <source>Password Setup</source>
        <translation>Passwort einrichten</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>Passwort bestätigen</translation>
    </message>
    <message>
        <source>Change At Next Login</source>
        <translation>Bei nächster Anmeldung ändern</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Changing password for : </source>
        <translation>Passwortänderung für : </translation>
    </message>
    <message>
        <source>Password do not match</source>
        <translation>Passwörter stimmen nicht überein</translation>
    </message>
    <message>
        <source>Password cannot be blank</source>
        <translation>Passwort darf nicht leer sein</translation>
    </message>
</context>
<context>
    <name>TfrmAdmin</name>
    <message>
        <source>System Setup</source>
        <translation>Systemeinrichtung</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>e-mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Dial-Up</source>
        <translation>Einwahl</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Cameras</source>
        <translation>Kameras</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Add User</source>
        <translation>Anlegen</translation>
    </message>
    <message>
        <source>Delete User</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Remove Password</source>
        <translation>Passwort entfernen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Abandon</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Refresh List</source>
        <translation>Liste aktualisieren</translation>
    </message>
    <message>
        <source>Remove user : </source>
        <translation>Benutzer entfernen : </translation>
    </message>
    <message>
        <source>You must select a user</source>
        <translation>Bitte einen Benutzer auswählen</translation>
    </message>
    <message>
        <source>Remove password for user : </source>
        <translation>Passwort entfernen für Benutzer : </translation>
    </message>
    <message>
        <source>Change your Password?</source>
        <translation>Ihr Passwort ändern?</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einrichtung</translation>
    </message>
    <message>
        <source>Abandon password changes?</source>
        <translation>Passwortänderungen verwerfen?</translation>
    </message>
    <message>
        <source>Abandon changes?</source>
        <translation>Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>Abandon e-mail changes?</source>
        <translation>E-Mail-Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>Abandon dial-up changes?</source>
        <translation>Einwahl-Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>e-mail enabled</source>
        <translation>E-Mail aktiviert</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>Forwarding SMTP</source>
        <translation>SMTP-Weiterleitung</translation>
    </message>
    <message>
        <source>Send Image</source>
        <translation>Bild senden</translation>
    </message>
    <message>
        <source>Sender (e-mail address)</source>
        <translation>Absender (E-Mail-Adresse)</translation>
    </message>
    <message>
        <source>Polling Frequency</source>
        <translation>Abfrageintervall</translation>
    </message>
    <message>
        <source>Backoff period</source>
        <translation>Wartezeit</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Delivery Address</source>
        <translation>Zieladresse</translation>
    </message>
    <message>
        <source>Recipients</source>
        <translation>Empfänger</translation>
    </message>
    <message>
        <source>Add new address</source>
        <translation>Neue Adresse hinzufügen</translation>
    </message>
    <message>
        <source>Maximum of </source>
        <translation>Höchstens </translation>
    </message>
    <message>
        <source> e-mail recipients</source>
        <translation> E-Mail-Empfänger</translation>
    </message>
    <message>
        <source>You must select an address to edit</source>
        <translation>Bitte eine Adresse zum Bearbeiten auswählen</translation>
    </message>
    <message>
        <source>Edit e-mail address</source>
        <translation>E-Mail-Adresse bearbeiten</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Activity</source>
        <translation>Aktivität</translation>
    </message>
    <message>
        <source>Camera Fail</source>
        <translation>Kameraausfall</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Stichwort</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>System Events</source>
        <translation>Systemereignisse</translation>
    </message>
    <message>
        <source>Power Up</source>
        <translation>Einschalten</translation>
    </message>
    <message>
        <source>Global Alarm</source>
        <translation>Globaler Alarm</translation>
    </message>
    <message>
        <source>Panic Alarm</source>
        <translation>Panikalarm</translation>
    </message>
    <message>
        <source>Date Change</source>
        <translation>Datumswechsel</translation>
    </message>
    <message>
        <source>Not a whole number: the settings were not saved</source>
        <translation>Keine ganze Zahl: Einstellungen nicht gespeichert</translation>
    </message>
    <message>
        <source>Dial up enabled</source>
        <translation>Einwahl aktiviert</translation>
    </message>
    <message>
        <source>Local Settings</source>
        <translation>Lokale Einstellungen</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>Modem Initialisation String</source>
        <translation>Modem-Initialisierung</translation>
    </message>
    <message>
        <source>ISP Settings</source>
        <translation>Provider-Einstellungen</translation>
    </message>
    <message>
        <source>Account Logon</source>
        <translation>Kontoanmeldung</translation>
    </message>
    <message>
        <source>Account Password</source>
        <translation>Kontopasswort</translation>
    </message>
    <message>
        <source>Abandon Dial-up changes?</source>
        <translation>Einwahländerungen verwerfen?</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Setzen</translation>
    </message>
    <message>
        <source>Remote Network Support</source>
        <translation>Fernwartung über Netzwerk</translation>
    </message>
    <message>
        <source>Remote Relay Caption</source>
        <translation>Name des Fernrelais</translation>
    </message>
    <message>
        <source>Remote Machine Name</source>
        <translation>Name des Fernrechners</translation>
    </message>
    <message>
        <source>Remote Machine Port</source>
        <translation>Port des Fernrechners</translation>
    </message>
    <message>
        <source>Note: Changes to this settings will not</source>
        <translation>Hinweis: Änderungen dieser Einstellungen</translation>
    </message>
    <message>
        <source>take effect until the unit it restarted</source>
        <translation>wirken erst nach Neustart des Geräts</translation>
    </message>
    <message>
        <source>You must have MCI access</source>
        <translation>Sie benötigen MCI-Zugriff</translation>
    </message>
    <message>
        <source>Request sent</source>
        <translation>Anfrage gesendet</translation>
    </message>
    <message>
        <source>Abandon camera title changes?</source>
        <translation>Änderungen der Kameranamen verwerfen?</translation>
    </message>
    <message>
        <source>Please Wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>granted</source>
        <translation>erteilt</translation>
    </message>
    <message>
        <source>not granted</source>
        <translation>nicht erteilt</translation>
    </message>
</context>
<context>
    <name>TfrmChangePassword</name>
    <message>
        <source>Change Password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Old Password</source>
        <translation>Altes Passwort</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message>
        <source>Confirm New Password</source>
        <translation>Neues Passwort bestätigen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Enter Password Details</source>
        <translation>Passwortangaben eingeben</translation>
    </message>
    <message>
        <source>Old password incorrect</source>
        <translation>Altes Passwort falsch</translation>
    </message>
    <message>
        <source>Password cannot be blank</source>
        <translation>Passwort darf nicht leer sein</translation>
    </message>
    <message>
        <source>Password do not match</source>
        <translation>Passwörter stimmen nicht überein</translation>
    </message>
</context>
<context>
    <name>TfrmController</name>
    <message>
        <source>Unit address</source>
        <translation>Geräteadresse</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einrichtung</translation>
    </message>
    <message>
        <source>&amp;Layout</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Video disabled</source>
        <translation>Video deaktiviert</translation>
    </message>
    <message>
        <source>Press Live to re-start</source>
        <translation>Zum Neustart Live drücken</translation>
    </message>
    <message>
        <source>UDP port %1 not available</source>
        <translation>UDP-Port %1 nicht verfügbar</translation>
    </message>
    <message>
        <source>UDP port %1 is shared with another viewer</source>
        <translation>UDP-Port %1 wird mit einem anderen Viewer geteilt</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoriten</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>File export in progress</source>
        <translation>Dateiexport läuft</translation>
    </message>
    <message>
        <source>Closing this application will cancel current file export</source>
        <translation>Beenden des Programms bricht den laufenden Dateiexport ab</translation>
    </message>
    <message>
        <source>Do you wish to continue?</source>
        <translation>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Picture Menu</source>
        <translation>Bildmenü</translation>
    </message>
    <message>
        <source>Relay</source>
        <translation>Relais</translation>
    </message>
    <message>
        <source>Audio enabled</source>
        <translation>Audio aktiviert</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Copy Picture</source>
        <translation>Bild kopieren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Wall</source>
        <translation>&amp;Wand</translation>
    </message>
    <message>
        <source>Camera Wall</source>
        <translation>Kamerawand</translation>
    </message>
</context>
<context>
    <name>TfrmDebug</name>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Function Trace</source>
        <translation>Funktionsablauf</translation>
    </message>
    <message>
        <source>Bounds Check</source>
        <translation>Grenzprüfung</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Meldungen</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Send MCI</source>
        <translation>MCI senden</translation>
    </message>
    <message>
        <source>System Name</source>
        <translation>Systemname</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
</context>
<context>
    <name>TfrmFavoriteAdd</name>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>You must enter a Name</source>
        <translation>Bitte einen Namen eingeben</translation>
    </message>
    <message>
        <source>You must enter an IP Address</source>
        <translation>Bitte eine IP-Adresse eingeben</translation>
    </message>
</context>
<context>
    <name>TfrmFileExport</name>
    <message>
        <source>File Export</source>
        <translation>Dateiexport</translation>
    </message>
    <message>
        <source>Local Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Advanced Options</source>
        <translation>Erweiterte Optionen</translation>
    </message>
    <message>
        <source>Split file</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Break into multiple files allowing media spanning</source>
        <translation>In mehrere Dateien für mehrere Datenträger teilen</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Accelerate file export</source>
        <translation>Export beschleunigen</translation>
    </message>
    <message>
        <source>Time / Date Range</source>
        <translation>Zeit- / Datumsbereich</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Camera Select</source>
        <translation>Kamerawahl</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Select filename and location</source>
        <translation>Dateiname und Speicherort wählen</translation>
    </message>
    <message>
        <source>Image files (*.qxi)</source>
        <translation>Bilddateien (*.qxi)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Specified time / date is invalid</source>
        <translation>Angegebene Zeit / Datum ist ungültig</translation>
    </message>
    <message>
        <source>No filename specified</source>
        <translation>Kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>No cameras specified</source>
        <translation>Keine Kameras angegeben</translation>
    </message>
    <message>
        <source>Split size must be a whole number of megabytes</source>
        <translation>Teilgröße muss eine ganze Zahl von Megabyte sein</translation>
    </message>
    <message>
        <source>Matroska files (*.mkv)</source>
        <translation>Matroska-Dateien (*.mkv)</translation>
    </message>
    <message>
        <source>MP4 files (*.mp4)</source>
        <translation>MP4-Dateien (*.mp4)</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Dateiformat</translation>
    </message>
    <message>
        <source>Image archive (.qxi)</source>
        <translation>Bildarchiv (.qxi)</translation>
    </message>
    <message>
        <source>Matroska (.mkv)</source>
        <translation>Matroska-Video (.mkv)</translation>
    </message>
    <message>
        <source>MP4 (.mp4)</source>
        <translation>MP4-Video (.mp4)</translation>
    </message>
    <message>
        <source>Matroska and MP4 hold the same pictures and play in every video player</source>
        <translation>Matroska und MP4 enthalten dieselben Bilder und laufen in jedem Videoplayer</translation>
    </message>
</context>
<context>
    <name>TfrmInfo</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>TfrmLogin</name>
    <message>
        <source>Login</source>
        <translation>Anmeldung</translation>
    </message>
    <message>
        <source>Please login...</source>
        <translation>Bitte anmelden...</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>You must enter a Username</source>
        <translation>Bitte einen Benutzernamen eingeben</translation>
    </message>
</context>
<context>
    <name>TfrmLongInfo</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TfrmNewUser</name>
    <message>
        <source>Add New User</source>
        <translation>Neuen Benutzer anlegen</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>Passwort bestätigen</translation>
    </message>
    <message>
        <source>Access Rights</source>
        <translation>Zugriffsrechte</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Admin</source>
        <translation>Admin</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Username &apos;%1&apos; already exists</source>
        <translation>Benutzername &apos;%1&apos; existiert bereits</translation>
    </message>
    <message>
        <source>User Name cannot be blank</source>
        <translation>Benutzername darf nicht leer sein</translation>
    </message>
    <message>
        <source>Password do not match</source>
        <translation>Passwörter stimmen nicht überein</translation>
    </message>
</context>
<context>
    <name>TfrmPOS</name>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>POS text</source>
        <translation>POS-Text</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Stichwort</translation>
    </message>
    <message>
        <source>Search text</source>
        <translation>Suchtext</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>Cameras</source>
        <translation>Kameras</translation>
    </message>
    <message>
        <source>Found lines</source>
        <translation>Gefundene Zeilen</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Cam</source>
        <translation>Kam</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Search in progress...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <source>Do you want to stop searching?</source>
        <translation>Möchten Sie die Suche beenden?</translation>
    </message>
</context>
<context>
    <name>TfrmPWOnceChangePassword</name>
    <message>
        <source>Change Password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>Passwort bestätigen</translation>
    </message>
    <message>
        <source>Password do not match</source>
        <translation>Passwörter stimmen nicht überein</translation>
    </message>
    <message>
        <source>Password cannot be blank</source>
        <translation>Passwort darf nicht leer sein</translation>
    </message>
</context>
<context>
    <name>TfrmYesNo</name>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>TileViewing</name>
    <message>
        <source>Reset Zoom</source>
        <translation>Zoom zurücksetzen</translation>
    </message>
    <message>
        <source>Ctrl+0</source>
        <translation>Ctrl+0</translation>
    </message>
    <message>
        <source>Tile Statistics</source>
        <translation>Kachelstatistik</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>%1 pictures/s
%2 kbit/s
%3
%4 dropped</source>
        <translation>%1 Bilder/s
%2 kbit/s
%3
%4 verworfen</translation>
    </message>
</context>
<context>
    <name>TimelineBar</name>
    <message>
        <source>-1 min</source>
        <translation>-1 min</translation>
    </message>
    <message>
        <source>Ctrl+Alt+[</source>
        <translation>Ctrl+Alt+[</translation>
    </message>
    <message>
        <source>-10 s</source>
        <translation>-10 s</translation>
    </message>
    <message>
        <source>Ctrl+[</source>
        <translation>Ctrl+[</translation>
    </message>
    <message>
        <source>+10 s</source>
        <translation>+10 s</translation>
    </message>
    <message>
        <source>Ctrl+]</source>
        <translation>Ctrl+]</translation>
    </message>
    <message>
        <source>+1 min</source>
        <translation>+1 min</translation>
    </message>
    <message>
        <source>Ctrl+Alt+]</source>
        <translation>Ctrl+Alt+]</translation>
    </message>
    <message>
        <source>Narrow the timeline</source>
        <translation>Zeitleiste verengen</translation>
    </message>
    <message>
        <source>Widen the timeline</source>
        <translation>Zeitleiste erweitern</translation>
    </message>
</context>
<context>
    <name>UnitListMenus</name>
    <message>
        <source>Add to Favorites</source>
        <translation>Zu Favoriten hinzufügen</translation>
    </message>
    <message>
        <source>Discover</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Display Local Units</source>
        <translation>Lokale Geräte anzeigen</translation>
    </message>
    <message>
        <source>Display Favorites</source>
        <translation>Favoriten anzeigen</translation>
    </message>
</context>
<context>
    <name>UnitLocator</name>
    <message>
        <source>Unit Locator</source>
        <translation>Gerätesuche</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoriten</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Units on the local network</source>
        <translation>Geräte im lokalen Netzwerk</translation>
    </message>
    <message>
        <source>Add to Favorites</source>
        <translation>Zu Favoriten hinzufügen</translation>
    </message>
    <message>
        <source>Discover</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Local Network</source>
        <translation>Lokales Netzwerk</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Local units</source>
        <translation>Lokale Geräte</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>You must select a unit</source>
        <translation>Bitte ein Gerät auswählen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
</context>
<context>
    <name>WallCredentials</name>
    <message>
        <source>Passwords are kept only until Vidora closes: no keyring answered</source>
        <translation>Passwörter werden nur bis zum Schließen von Vidora behalten: kein Schlüsselbund hat geantwortet</translation>
    </message>
</context>
<context>
    <name>WallDocument</name>
    <message>
        <source>The wall could not be saved as %1: %2</source>
        <translation>Die Wand konnte nicht als %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a text</source>
        <translation>%1: &quot;%2&quot; ist kein Text</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is longer than %3 characters</source>
        <translation>%1: &quot;%2&quot; ist länger als %3 Zeichen</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; holds control characters</source>
        <translation>%1: &quot;%2&quot; enthält Steuerzeichen</translation>
    </message>
    <message>
        <source>the tour interval is not a whole number of seconds from 0 to %1</source>
        <translation>der Rundgang-Abstand ist keine ganze Zahl von Sekunden von 0 bis %1</translation>
    </message>
    <message>
        <source>&quot;units&quot; is not a list</source>
        <translation>&quot;units&quot; ist keine Liste</translation>
    </message>
    <message>
        <source>it names %1 units; a wall holds at most %2</source>
        <translation>sie nennt %1 Geräte; eine Wand fasst höchstens %2</translation>
    </message>
    <message>
        <source>unit %1</source>
        <translation>Gerät %1</translation>
    </message>
    <message>
        <source>%1 is not a unit</source>
        <translation>%1 ist kein Gerät</translation>
    </message>
    <message>
        <source>%1: the address is missing, longer than %2 characters or not an address</source>
        <translation>%1: die Adresse fehlt, ist länger als %2 Zeichen oder keine Adresse</translation>
    </message>
    <message>
        <source>%1: the port is not a number from 1 to 65535</source>
        <translation>%1: der Port ist keine Zahl von 1 bis 65535</translation>
    </message>
    <message>
        <source>%1 repeats unit %2 (%3)</source>
        <translation>%1 wiederholt Gerät %2 (%3)</translation>
    </message>
    <message>
        <source>%1 cannot be added</source>
        <translation>%1 kann nicht hinzugefügt werden</translation>
    </message>
    <message>
        <source>&quot;pages&quot; is missing or not a list</source>
        <translation>&quot;pages&quot; fehlt oder ist keine Liste</translation>
    </message>
    <message>
        <source>it has %1 pages; a wall has from 1 to %2</source>
        <translation>sie hat %1 Seiten; eine Wand hat 1 bis %2</translation>
    </message>
    <message>
        <source>page %1</source>
        <translation>Seite %1</translation>
    </message>
    <message>
        <source>%1 is not a page</source>
        <translation>%1 ist keine Seite</translation>
    </message>
    <message>
        <source>%1: &quot;tiles&quot; is not a list</source>
        <translation>%1: &quot;tiles&quot; ist keine Liste</translation>
    </message>
    <message>
        <source>%1 lists %2 tiles; its grid has %3</source>
        <translation>%1 nennt %2 Felder; ihr Raster hat %3</translation>
    </message>
    <message>
        <source>%1, tile %2</source>
        <translation>%1, Feld %2</translation>
    </message>
    <message>
        <source>%1: &quot;grid&quot; is missing or not a grid</source>
        <translation>%1: &quot;grid&quot; fehlt oder ist kein Raster</translation>
    </message>
    <message>
        <source>%1: the layout is not one of the eight layouts</source>
        <translation>%1: die Aufteilung ist keine der acht Aufteilungen</translation>
    </message>
    <message>
        <source>%1: the grid is not 1 to %2 columns by 1 to %2 rows</source>
        <translation>%1: das Raster hat nicht 1 bis %2 Spalten und 1 bis %2 Zeilen</translation>
    </message>
    <message>
        <source>%1 is neither empty nor a camera</source>
        <translation>%1 ist weder leer noch eine Kamera</translation>
    </message>
    <message>
        <source>%1 names no unit of the wall</source>
        <translation>%1 nennt kein Gerät der Wand</translation>
    </message>
    <message>
        <source>%1: the camera is not a number from 1 to %2</source>
        <translation>%1: die Kamera ist keine Zahl von 1 bis %2</translation>
    </message>
    <message>
        <source>The wall file %1 is too large to be a wall (more than %2 bytes)</source>
        <translation>Die Wanddatei %1 ist zu groß für eine Wand (mehr als %2 Bytes)</translation>
    </message>
    <message>
        <source>The wall file %1 is damaged: %2 at byte %3</source>
        <translation>Die Wanddatei %1 ist beschädigt: %2 bei Byte %3</translation>
    </message>
    <message>
        <source>The file %1 is not a Vidora wall</source>
        <translation>Die Datei %1 ist keine Vidora-Wand</translation>
    </message>
    <message>
        <source>The wall file %1 is damaged: its version is not a whole number</source>
        <translation>Die Wanddatei %1 ist beschädigt: ihre Version ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>This wall file was written by a newer Vidora (version %1); this one reads version %2</source>
        <translation>Diese Wanddatei wurde von einem neueren Vidora geschrieben (Version %1); dieses liest Version %2</translation>
    </message>
    <message>
        <source>The wall file %1 is damaged: %2</source>
        <translation>Die Wanddatei %1 ist beschädigt: %2</translation>
    </message>
    <message>
        <source>The wall file %1 does not exist</source>
        <translation>Die Wanddatei %1 existiert nicht</translation>
    </message>
    <message>
        <source>%1 is not a wall file</source>
        <translation>%1 ist keine Wanddatei</translation>
    </message>
    <message>
        <source>The wall file %1 cannot be read: %2</source>
        <translation>Die Wanddatei %1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>WallGridView</name>
    <message>
        <source>Camera tiles</source>
        <translation>Kamerafelder</translation>
    </message>
</context>
<context>
    <name>WallTilePlacement</name>
    <message>
        <source>%1 x %2</source>
        <translation>%1 x %2</translation>
    </message>
</context>
<context>
    <name>WallTileView</name>
    <message>
        <source>Empty tile %1</source>
        <translation>Leeres Feld %1</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>Leer</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
</context>
<context>
    <name>WallUnitSession</name>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Camera %1</source>
        <translation>Kamera %1</translation>
    </message>
</context>
<context>
    <name>WallUnitState</name>
    <message>
        <source>Connecting</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Login refused</source>
        <translation>Anmeldung abgelehnt</translation>
    </message>
    <message>
        <source>Unit lost</source>
        <translation>Gerät verloren</translation>
    </message>
    <message>
        <source>Unit lost: reconnecting in 1 second</source>
        <translation>Gerät verloren: neue Verbindung in 1 Sekunde</translation>
    </message>
    <message>
        <source>Unit lost: reconnecting in %1 seconds</source>
        <translation>Gerät verloren: neue Verbindung in %1 Sekunden</translation>
    </message>
</context>
<context>
    <name>WallUnitTree</name>
    <message>
        <source>Favourites</source>
        <translation>Favoriten</translation>
    </message>
    <message>
        <source>Units on this network</source>
        <translation>Geräte in diesem Netz</translation>
    </message>
    <message>
        <source>Recent addresses</source>
        <translation>Zuletzt benutzte Adressen</translation>
    </message>
    <message>
        <source>Added units</source>
        <translation>Hinzugefügte Geräte</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Units and cameras</source>
        <translation>Geräte und Kameras</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Camera %1</source>
        <translation>Kamera %1</translation>
    </message>
</context>
<context>
    <name>WallWindow</name>
    <message>
        <source>Camera Wall</source>
        <translation>Kamerawand</translation>
    </message>
    <message>
        <source>Largest difference between picture times</source>
        <translation>Größter Unterschied zwischen den Bildzeiten</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Camera Wall - %1</source>
        <translation>Kamerawand - %1</translation>
    </message>
    <message>
        <source>Tile menu</source>
        <translation>Feldmenü</translation>
    </message>
    <message>
        <source>Show Camera</source>
        <translation>Kamera zeigen</translation>
    </message>
    <message>
        <source>Empty Tile</source>
        <translation>Feld leeren</translation>
    </message>
    <message>
        <source>Open in Main Window</source>
        <translation>Im Hauptfenster öffnen</translation>
    </message>
    <message>
        <source>Login refused</source>
        <translation>Anmeldung abgelehnt</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>%1 refused the login of %2. Password:</source>
        <translation>%1 hat die Anmeldung von %2 abgelehnt. Passwort:</translation>
    </message>
    <message>
        <source>Password of %2 for %1:</source>
        <translation>Passwort von %2 für %1:</translation>
    </message>
    <message>
        <source>Password for %1</source>
        <translation>Passwort für %1</translation>
    </message>
    <message>
        <source>Largest difference between tiles: %1 s</source>
        <translation>Größter Unterschied zwischen den Feldern: %1 s</translation>
    </message>
    <message>
        <source>Camera walls (*.%1)</source>
        <translation>Kamerawände (*.%1)</translation>
    </message>
    <message>
        <source>&amp;Wall</source>
        <translation>&amp;Wand</translation>
    </message>
    <message>
        <source>Open Wall...</source>
        <translation>Wand öffnen...</translation>
    </message>
    <message>
        <source>Recent Walls</source>
        <translation>Zuletzt benutzte Wände</translation>
    </message>
    <message>
        <source>Save Wall</source>
        <translation>Wand speichern</translation>
    </message>
    <message>
        <source>Save Wall As...</source>
        <translation>Wand speichern unter...</translation>
    </message>
    <message>
        <source>Add Unit by Address...</source>
        <translation>Gerät über Adresse hinzufügen...</translation>
    </message>
    <message>
        <source>Find Units on the Network</source>
        <translation>Geräte im Netz suchen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;Page</source>
        <translation>&amp;Seite</translation>
    </message>
    <message>
        <source>New Page</source>
        <translation>Neue Seite</translation>
    </message>
    <message>
        <source>Delete Page</source>
        <translation>Seite löschen</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Vorige Seite</translation>
    </message>
    <message>
        <source>Tour</source>
        <translation>Rundgang</translation>
    </message>
    <message>
        <source>Tour Interval...</source>
        <translation>Rundgang-Abstand...</translation>
    </message>
    <message>
        <source>P&amp;lay</source>
        <translation>&amp;Wiedergabe</translation>
    </message>
    <message>
        <source>Play all from...</source>
        <translation>Alle abspielen ab...</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Raster</translation>
    </message>
    <message>
        <source>Columns and Rows...</source>
        <translation>Spalten und Zeilen...</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Aufteilung</translation>
    </message>
    <message>
        <source>No recent walls</source>
        <translation>Keine zuletzt benutzten Wände</translation>
    </message>
    <message>
        <source>Open Wall</source>
        <translation>Wand öffnen</translation>
    </message>
    <message>
        <source>Add Unit by Address</source>
        <translation>Gerät über Adresse hinzufügen</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an address a unit can have.</source>
        <translation>&quot;%1&quot; ist keine Adresse, die ein Gerät haben kann.</translation>
    </message>
    <message>
        <source>Play all from</source>
        <translation>Alle abspielen ab</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Tour Interval</source>
        <translation>Rundgang-Abstand</translation>
    </message>
    <message>
        <source>Seconds per page (0: no tour)</source>
        <translation>Sekunden je Seite (0: kein Rundgang)</translation>
    </message>
    <message>
        <source>Columns and Rows</source>
        <translation>Spalten und Zeilen</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>Zeilen</translation>
    </message>
</context>
</TS>
