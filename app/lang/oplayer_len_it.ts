<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>LoginDialog</name>
    <message>
        <source>slpash</source>
        <translation>Avvio</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Nome utente</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>Accesso automatico</translation>
    </message>
    <message>
        <source>Save User Name</source>
        <translation>Salva nome utente</translation>
    </message>
</context>
<context>
    <name>NDWidget</name>
    <message>
        <source>D-ZOOM</source>
        <translation>ZOOM DIGITALE</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Movimento</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensore</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Nessun dato</translation>
    </message>
    <message>
        <source>Waiting for frames..</source>
        <translation>In attesa di fotogrammi..</translation>
    </message>
    <message>
        <source>PLAY</source>
        <translation>RIPRODUZIONE</translation>
    </message>
    <message>
        <source>PAUSE</source>
        <translation>PAUSA</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>DIRETTA</translation>
    </message>
    <message>
        <source>No Channel</source>
        <translation>Nessun canale</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Perdita video</translation>
    </message>
</context>
<context>
    <name>OCDisplayFrame</name>
    <message>
        <source>%1 was cut short: the recording ends here</source>
        <translation>%1 è stato troncato: la registrazione finisce qui</translation>
    </message>
    <message>
        <source>%1 was cut short after it was read</source>
        <translation>%1 è stato troncato dopo essere stato letto</translation>
    </message>
    <message>
        <source>%1 was replaced: the recording ends here</source>
        <translation>%1 è stato sostituito: la registrazione finisce qui</translation>
    </message>
    <message>
        <source>%1 was replaced</source>
        <translation>%1 è stato sostituito</translation>
    </message>
    <message>
        <source>%1 was removed</source>
        <translation>%1 è stato rimosso</translation>
    </message>
    <message>
        <source>%1 cannot be read: trying again</source>
        <translation>%1 non può essere letto: nuovo tentativo in corso</translation>
    </message>
    <message>
        <source>%1 left out: %2 plays its time</source>
        <translation>%1 escluso: il suo tempo viene riprodotto da %2</translation>
    </message>
    <message>
        <source>Damaged data skipped from %1 to %2</source>
        <translation>Dati danneggiati saltati da %1 a %2</translation>
    </message>
    <message>
        <source>the start of the file</source>
        <translation>inizio file</translation>
    </message>
    <message>
        <source>the end of the file</source>
        <translation>fine file</translation>
    </message>
    <message>
        <source>Maximum Channel</source>
        <translation>Canali massimi</translation>
    </message>
    <message>
        <source>Supports up to %1 channels only.</source>
        <translation>Sono supportati al massimo %1 canali.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Lettore</translation>
    </message>
    <message>
        <source>%1 cannot be played: channel %2, beyond the %3 channels the player shows.</source>
        <translation>Impossibile riprodurre %1: canale %2, oltre i %3 canali che il lettore mostra.</translation>
    </message>
    <message>
        <source>No Record</source>
        <translation>Nessuna registrazione</translation>
    </message>
    <message>
        <source>Maximum channel exceeded</source>
        <translation>Numero massimo di canali superato</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Nessun dato</translation>
    </message>
    <message>
        <source>Bad File</source>
        <translation>File danneggiato</translation>
    </message>
    <message>
        <source>No Directory</source>
        <translation>Nessuna cartella</translation>
    </message>
    <message>
        <source>Channel control error(%1)</source>
        <translation>Errore di controllo del canale(%1)</translation>
    </message>
    <message>
        <source>Unknown error(%1)</source>
        <translation>Errore sconosciuto(%1)</translation>
    </message>
    <message>
        <source>Password incorrect</source>
        <translation>Password errata</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>Nessun permesso</translation>
    </message>
    <message>
        <source>User count exceeded</source>
        <translation>Numero di utenti superato</translation>
    </message>
    <message>
        <source>Try reconnecting</source>
        <translation>Tentativo di riconnessione</translation>
    </message>
    <message>
        <source>Try reconnecting P2P</source>
        <translation>Tentativo di riconnessione P2P</translation>
    </message>
    <message>
        <source>File password</source>
        <translation>Password del file</translation>
    </message>
    <message>
        <source>File password not matched.</source>
        <translation>La password del file non corrisponde.</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>File non valido</translation>
    </message>
    <message>
        <source>Invalid file.</source>
        <translation>File non valido.</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Cattura</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>Errore nella cattura dell&apos;immagine</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>Immagine catturata</translation>
    </message>
    <message>
        <source>Image Masking</source>
        <translation>Mascheramento immagine</translation>
    </message>
    <message>
        <source>Close Channel(s)</source>
        <translation>Chiudi canale/i</translation>
    </message>
    <message>
        <source>Do you want to close the selected channel(s)?</source>
        <translation>Chiudere i canali selezionati?</translation>
    </message>
    <message>
        <source>Access is denied. You do not have permission.</source>
        <translation>Accesso negato. Non si dispone dell&apos;autorizzazione.</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Movimento</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensore</translation>
    </message>
    <message>
        <source>Panic!</source>
        <translation>Panico!</translation>
    </message>
    <message>
        <source>Video In</source>
        <translation>Video presente</translation>
    </message>
    <message>
        <source>(2nd Stream)</source>
        <translation>(2° flusso)</translation>
    </message>
    <message>
        <source>Protected Mode</source>
        <translation>Modalità protetta</translation>
    </message>
    <message>
        <source>Damaged sound skipped from %1 to %2</source>
        <translation>Audio danneggiato saltato da %1 a %2</translation>
    </message>
</context>
<context>
    <name>OCDlgAbout</name>
    <message>
        <source>Version </source>
        <translation>Versione </translation>
    </message>
    <message>
        <source>New Version </source>
        <translation>Nuova versione </translation>
    </message>
    <message>
        <source>Copyright (C) %1. All rights reserved.</source>
        <translation>Copyright (C) %1. Tutti i diritti riservati.</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Riconoscimenti</translation>
    </message>
</context>
<context>
    <name>OCDlgAviConvertor</name>
    <message>
        <source>Stopped</source>
        <translation>Interrotto</translation>
    </message>
    <message>
        <source>time table rebuilt, the damaged one kept as %1</source>
        <translation>tabella oraria ricostruita, quella danneggiata conservata come %1</translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <translation>Impossibile aprire il file</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>File non valido</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>Crittografato</translation>
    </message>
    <message>
        <source>Invalid or missing ttx file</source>
        <translation>File ttx mancante o non valido</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>Esportazione non riuscita</translation>
    </message>
    <message>
        <source>Select files to delete</source>
        <translation>Selezionare i file da eliminare</translation>
    </message>
    <message>
        <source>Select the file you want to convert</source>
        <translation>Selezionare il file da convertire</translation>
    </message>
    <message>
        <source>Convert Stop</source>
        <translation>Stop conversione</translation>
    </message>
    <message>
        <source>Converting...</source>
        <translation>Conversione in corso...</translation>
    </message>
    <message>
        <source>AVI Convert</source>
        <translation>Converti in AVI</translation>
    </message>
    <message>
        <source>Convert Failed</source>
        <translation>Conversione non riuscita</translation>
    </message>
    <message>
        <source>Convert Success</source>
        <translation>Conversione completata</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>AVI Convertor</source>
        <translation>Convertitore AVI</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Drive List</source>
        <translation>Elenco unità</translation>
    </message>
    <message>
        <source>Backup File List</source>
        <translation>Elenco file di backup</translation>
    </message>
    <message>
        <source>Create TTX File</source>
        <translation>Crea file TTX</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleziona tutto</translation>
    </message>
    <message>
        <source>Selected File List</source>
        <translation>Elenco file selezionati</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nome file</translation>
    </message>
    <message>
        <source>Password Status</source>
        <translation>Stato password</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Elimina tutto</translation>
    </message>
    <message>
        <source>Selected File Convert</source>
        <translation>Conversione file selezionati</translation>
    </message>
    <message>
        <source>%1 cannot be read: trying again</source>
        <translation>%1 non può essere letto: nuovo tentativo in corso</translation>
    </message>
    <message>
        <source>%1 was removed</source>
        <translation>%1 è stato rimosso</translation>
    </message>
    <message>
        <source>Convert ended early</source>
        <translation>Conversione terminata in anticipo</translation>
    </message>
</context>
<context>
    <name>OCDlgCaptureMasking</name>
    <message>
        <source>Import Image</source>
        <translation>Importa immagine</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>Tutti i file (*.*)</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>Mascheratura catture del lettore</translation>
    </message>
    <message>
        <source>The image could not be saved to %1.</source>
        <translation>Impossibile salvare l&apos;immagine in %1.</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Salva immagine</translation>
    </message>
    <message>
        <source>Image Files(*.png)</source>
        <translation>File immagine (*.png)</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>Capture Masking</source>
        <translation>Mascheratura cattura</translation>
    </message>
    <message>
        <source>Image Setting</source>
        <translation>Impostazioni immagine</translation>
    </message>
    <message>
        <source>blur : </source>
        <translation>Sfocatura : </translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Cancella</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>30%</source>
        <translation>30%</translation>
    </message>
    <message>
        <source>20%</source>
        <translation>20%</translation>
    </message>
    <message>
        <source>10%</source>
        <translation>10%</translation>
    </message>
</context>
<context>
    <name>OCDlgClose</name>
    <message>
        <source>Dialog</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation>ORVA</translation>
    </message>
    <message>
        <source>Are you sure you want to close?</source>
        <translation>Chiudere il programma?</translation>
    </message>
    <message>
        <source>Don&apos;t ask me again</source>
        <translation>Non chiedere più</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>OCDlgConfig</name>
    <message>
        <source>Configuration</source>
        <translation>Configurazione</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informazione</translation>
    </message>
    <message>
        <source>Please enter a value greater than to 5.</source>
        <translation>Inserire un valore non inferiore a 5.</translation>
    </message>
    <message>
        <source>Please enter an interval number of 3600 or less.</source>
        <translation>Inserire un intervallo non superiore a 3600.</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>Mascheratura catture del lettore</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>Immagine mascherata salvata</translation>
    </message>
    <message>
        <source>OCDlgConfig</source>
        <translation>Configurazione</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Applicazione</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Generale</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Default Skin</source>
        <translation>Tema predefinito</translation>
    </message>
    <message>
        <source>Gray-Orange</source>
        <translation>Grigio-arancio</translation>
    </message>
    <message>
        <source>Blue-Sky</source>
        <translation>Azzurro</translation>
    </message>
    <message>
        <source>Black-Red</source>
        <translation>Nero-rosso</translation>
    </message>
    <message>
        <source>Navy-Sky</source>
        <translation>Blu-azzurro</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>Default Language</source>
        <translation>Lingua predefinita</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Inglese</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Coreano</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>Cinese tradizionale</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Giapponese</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Visualizzazione</translation>
    </message>
    <message>
        <source>Basic Display</source>
        <translation>Visualizzazione di base</translation>
    </message>
    <message>
        <source>Display recommended by the operating system.</source>
        <translation>Visualizzazione consigliata dal sistema operativo.</translation>
    </message>
    <message>
        <source>High Quality Display (Using OpenGL &amp;&amp; GPU)</source>
        <translation>Alta qualità (OpenGL &amp;&amp; GPU)</translation>
    </message>
    <message>
        <source>Recommended if you have an external graphics card.</source>
        <translation>Consigliata con una scheda grafica dedicata.</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatico</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>Accesso automatico</translation>
    </message>
    <message>
        <source>Auto Close</source>
        <translation>Chiusura automatica</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Strumenti</translation>
    </message>
    <message>
        <source>Masking Tool</source>
        <translation>Strumento di mascheratura</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>Change all to default path</source>
        <translation>Ripristina tutti i percorsi predefiniti</translation>
    </message>
    <message>
        <source>Default Path (capture, mp4)</source>
        <translation>Percorso predefinito (catture, mp4)</translation>
    </message>
    <message>
        <source>Streaming Backup Path</source>
        <translation>Percorso backup streaming</translation>
    </message>
    <message>
        <source>Schedule Backup Path</source>
        <translation>Percorso backup pianificato</translation>
    </message>
    <message>
        <source>File Backup Path</source>
        <translation>Percorso backup file</translation>
    </message>
    <message>
        <source>Display Text</source>
        <translation>Testi visualizzati</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>Nome sito</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>Titolo canale</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>Modalità (diretta o riproduzione)</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>Data / ora</translation>
    </message>
    <message>
        <source>FPS (Date / Time must be checked)</source>
        <translation>FPS (richiede data / ora)</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Risoluzione</translation>
    </message>
    <message>
        <source>D-Zoom Status</source>
        <translation>Stato zoom digitale</translation>
    </message>
    <message>
        <source>PTZ Status</source>
        <translation>Stato PTZ</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>Proporzioni</translation>
    </message>
    <message>
        <source>Default Screen Ratio</source>
        <translation>Proporzioni predefinite</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>Originale</translation>
    </message>
    <message>
        <source>4:3</source>
        <translation>4:3</translation>
    </message>
    <message>
        <source>16:9</source>
        <translation>16:9</translation>
    </message>
    <message>
        <source>Fill the Image</source>
        <translation>Riempi l&apos;area</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Spaziatura</translation>
    </message>
    <message>
        <source>Top Space :</source>
        <translation>Margine superiore :</translation>
    </message>
    <message>
        <source>Bottom Space :</source>
        <translation>Margine inferiore :</translation>
    </message>
    <message>
        <source>Left Space :</source>
        <translation>Margine sinistro :</translation>
    </message>
    <message>
        <source>Right Space :</source>
        <translation>Margine destro :</translation>
    </message>
    <message>
        <source>Cell Space :</source>
        <translation>Spazio tra celle :</translation>
    </message>
    <message>
        <source>px</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titolo</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>Dimensione carattere</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Piccolo</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normale</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>Grande</translation>
    </message>
    <message>
        <source>Bigger1</source>
        <translation>Più grande 1</translation>
    </message>
    <message>
        <source>Bigger2</source>
        <translation>Più grande 2</translation>
    </message>
    <message>
        <source>Bigger3</source>
        <translation>Più grande 3</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>Sequenza</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Intervallo</translation>
    </message>
    <message>
        <source>Sec (5~3600)</source>
        <translation>Sec (5~3600)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>OCDlgLogin</name>
    <message>
        <source>Warning</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>The user name or password is incorrect.</source>
        <translation>Il nome utente o la password non sono corretti.</translation>
    </message>
</context>
<context>
    <name>OCInfoPanel</name>
    <message>
        <source>Information</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Play Event</source>
        <translation>Riproduci evento</translation>
    </message>
    <message>
        <source>End Event</source>
        <translation>Termina evento</translation>
    </message>
    <message>
        <source>Relay On</source>
        <translation>Relè attivo</translation>
    </message>
    <message>
        <source>Relay Off</source>
        <translation>Relè spento</translation>
    </message>
    <message>
        <source>Expand Information</source>
        <translation>Espandi informazioni</translation>
    </message>
    <message>
        <source>Channel Information</source>
        <translation>Informazioni canale</translation>
    </message>
    <message>
        <source>Site Name :</source>
        <translation>Nome sito :</translation>
    </message>
    <message>
        <source>Site IP :</source>
        <translation>IP sito :</translation>
    </message>
    <message>
        <source>Channel Number :</source>
        <translation>Numero canale :</translation>
    </message>
    <message>
        <source>Channel Name :</source>
        <translation>Nome canale :</translation>
    </message>
    <message>
        <source>First Event Information</source>
        <translation>Primo evento</translation>
    </message>
    <message>
        <source>Event Type :</source>
        <translation>Tipo evento :</translation>
    </message>
    <message>
        <source>Event Time :</source>
        <translation>Ora evento :</translation>
    </message>
    <message>
        <source>Live Stream Information</source>
        <translation>Informazioni flusso in diretta</translation>
    </message>
    <message>
        <source>Plate : </source>
        <translation>Targa : </translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>Tipo :</translation>
    </message>
    <message>
        <source>Thermal AVG : </source>
        <translation>Temperatura media : </translation>
    </message>
    <message>
        <source>Thermal MIN : </source>
        <translation>Temperatura minima : </translation>
    </message>
    <message>
        <source>Thermal MAX : </source>
        <translation>Temperatura massima : </translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperatura</translation>
    </message>
    <message>
        <source>Humidity :</source>
        <translation>Umidità :</translation>
    </message>
    <message>
        <source>Tvoc</source>
        <translation>TVOC</translation>
    </message>
    <message>
        <source>CO2 :</source>
        <translation>CO2 :</translation>
    </message>
    <message>
        <source>PM2.5 :</source>
        <translation>PM2.5 :</translation>
    </message>
    <message>
        <source>PM10 :</source>
        <translation>PM10 :</translation>
    </message>
    <message>
        <source>Latitude : </source>
        <translation>Latitudine : </translation>
    </message>
    <message>
        <source>Longitude :</source>
        <translation>Longitudine :</translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation>Stato dispositivo</translation>
    </message>
    <message>
        <source>IP Address :</source>
        <translation>Indirizzo IP :</translation>
    </message>
    <message>
        <source>CPU :</source>
        <translation>CPU :</translation>
    </message>
    <message>
        <source>Memory :</source>
        <translation>Memoria :</translation>
    </message>
    <message>
        <source>Disk :</source>
        <translation>Disco :</translation>
    </message>
    <message>
        <source>Network Status</source>
        <translation>Stato rete</translation>
    </message>
    <message>
        <source>BPS : </source>
        <translation>BPS : </translation>
    </message>
    <message>
        <source>CPS :</source>
        <translation>CPS :</translation>
    </message>
    <message>
        <source>PPS :</source>
        <translation>PPS :</translation>
    </message>
    <message>
        <source>RTT :</source>
        <translation>RTT :</translation>
    </message>
    <message>
        <source>Connected : </source>
        <translation>Connesso : </translation>
    </message>
    <message>
        <source>View Device Details</source>
        <translation>Dettagli dispositivo</translation>
    </message>
    <message>
        <source>Smart Event Popup</source>
        <translation>Popup eventi intelligenti</translation>
    </message>
</context>
<context>
    <name>OCMsgBox</name>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation>Non mostrare più questo messaggio</translation>
    </message>
</context>
<context>
    <name>OCScreenMenu</name>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>Zoom digitale</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Cattura</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Stampa</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analisi</translation>
    </message>
    <message>
        <source>Area Selection</source>
        <translation>Selezione area</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Movimento</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensore</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
</context>
<context>
    <name>OCScreenMenuSub</name>
    <message>
        <source>OCScreenMenuSub</source>
        <translation>Menu riquadro</translation>
    </message>
    <message>
        <source>10sec Ago</source>
        <translation>10 s indietro</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>Velocità indietro</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>Fotogramma precedente</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Riproduci</translation>
    </message>
    <message>
        <source>Forward Frame</source>
        <translation>Fotogramma successivo</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>Avanti veloce</translation>
    </message>
    <message>
        <source>10sec Later</source>
        <translation>10 s avanti</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>Zoom digitale</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Cattura</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Registrazione</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
</context>
<context>
    <name>OCThumbWidget</name>
    <message>
        <source>ThumbLabel</source>
        <translation>ThumbLabel</translation>
    </message>
</context>
<context>
    <name>OPlayer</name>
    <message>
        <source>%1 export ended early</source>
        <translation>Esportazione %1 terminata in anticipo</translation>
    </message>
    <message>
        <source>Player Capture</source>
        <translation>Cattura del lettore</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>Immagine catturata</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>Errore nella cattura dell&apos;immagine</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Registrazione</translation>
    </message>
    <message>
        <source>%1 export success</source>
        <translation>Esportazione %1 riuscita</translation>
    </message>
    <message>
        <source>%1 was left out: its time table cannot be used</source>
        <translation>%1 è stato escluso: la sua tabella oraria non è utilizzabile</translation>
    </message>
    <message>
        <source>%1 export failed</source>
        <translation>Esportazione %1 non riuscita</translation>
    </message>
    <message>
        <source>Cannot write to the folder %1</source>
        <translation>Impossibile scrivere nella cartella %1</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>Mascheratura catture del lettore</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>Immagine mascherata salvata</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Riproduci</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>No Date</source>
        <translation>Nessuna data</translation>
    </message>
    <message>
        <source>Restore to previous size</source>
        <translation>Ripristina dimensioni precedenti</translation>
    </message>
    <message>
        <source>It is an encrypted file. Please enter your password.</source>
        <translation>È un file cifrato. Inserire la password.</translation>
    </message>
    <message>
        <source>The damaged time tables of these recordings were made again:</source>
        <translation>Le tabelle orarie danneggiate di queste registrazioni sono state ricreate:</translation>
    </message>
    <message>
        <source>The damaged index files of these recordings were made again:</source>
        <translation>I file indice danneggiati di queste registrazioni sono stati ricreati:</translation>
    </message>
    <message>
        <source>The damaged recording maps of these days were made again:</source>
        <translation>Le mappe di registrazione danneggiate di questi giorni sono state ricreate:</translation>
    </message>
    <message>
        <source>The damaged time tables of these recordings cannot be written: they are corrected for this session only:</source>
        <translation>Le tabelle orarie danneggiate di queste registrazioni non possono essere scritte: sono corrette solo per questa sessione:</translation>
    </message>
    <message>
        <source>The damaged index files of these recordings cannot be written: they are corrected for this session only:</source>
        <translation>I file indice danneggiati di queste registrazioni non possono essere scritti: sono corretti solo per questa sessione:</translation>
    </message>
    <message>
        <source>The damaged recording maps of these days cannot be written: they are corrected for this session only:</source>
        <translation>Le mappe di registrazione danneggiate di questi giorni non possono essere scritte: sono corrette solo per questa sessione:</translation>
    </message>
    <message>
        <source>The folder %1 is no longer there.</source>
        <translation>La cartella %1 non esiste più.</translation>
    </message>
    <message>
        <source>The recording %1 is no longer there.</source>
        <translation>La registrazione %1 non esiste più.</translation>
    </message>
    <message>
        <source>These recordings cannot be played:</source>
        <translation>Queste registrazioni non possono essere riprodotte:</translation>
    </message>
    <message>
        <source>channel %1, beyond the %2 channels the player shows</source>
        <translation>canale %1, oltre i %2 canali che il lettore mostra</translation>
    </message>
    <message>
        <source>The folder %1 cannot be read: you have no permission to read it.</source>
        <translation>Impossibile leggere la cartella %1: non si hanno i permessi di lettura.</translation>
    </message>
    <message>
        <source>The build was cancelled: these recordings have no time table yet:</source>
        <translation>La creazione è stata annullata: queste registrazioni non hanno ancora una tabella oraria:</translation>
    </message>
    <message>
        <source>The time tables cannot be built now.</source>
        <translation>Le tabelle orarie non possono essere create ora.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Lettore</translation>
    </message>
    <message>
        <source>Backup Player</source>
        <translation>Lettore backup</translation>
    </message>
    <message>
        <source>Add Tab</source>
        <translation>Aggiungi scheda</translation>
    </message>
    <message>
        <source>Layout Sequence</source>
        <translation>Sequenza schede</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configurazione</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Riduci a icona</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Ingrandisci</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>File Drive List</source>
        <translation>Elenco unità</translation>
    </message>
    <message>
        <source>TTX</source>
        <translation>TTX</translation>
    </message>
    <message>
        <source>IDX</source>
        <translation>IDX</translation>
    </message>
    <message>
        <source>Create Timetable</source>
        <translation>Crea tabella oraria</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>File Password</source>
        <translation>Password file</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>Elenco file</translation>
    </message>
    <message>
        <source>One</source>
        <translation>Uno</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>Multipli</translation>
    </message>
    <message>
        <source>1 Screen</source>
        <translation>1 riquadro</translation>
    </message>
    <message>
        <source>4 Screen</source>
        <translation>4 riquadri</translation>
    </message>
    <message>
        <source>9 Screen</source>
        <translation>9 riquadri</translation>
    </message>
    <message>
        <source>16 Screen</source>
        <translation>16 riquadri</translation>
    </message>
    <message>
        <source>View All</source>
        <translation>Mostra tutto</translation>
    </message>
    <message>
        <source>Previous Screen</source>
        <translation>Schermata precedente</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Next Screen</source>
        <translation>Schermata successiva</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Schermo intero</translation>
    </message>
    <message>
        <source>Channel Sequence</source>
        <translation>Sequenza canali</translation>
    </message>
    <message>
        <source>Revert Mode</source>
        <translation>Ripristina disposizione</translation>
    </message>
    <message>
        <source>2016-01-01</source>
        <translation>2016-01-01</translation>
    </message>
    <message>
        <source>hh:mm:ss</source>
        <translation>hh:mm:ss</translation>
    </message>
    <message>
        <source>First Play</source>
        <translation>Riproduci dall&apos;inizio</translation>
    </message>
    <message>
        <source>Last Play</source>
        <translation>Vai alla fine</translation>
    </message>
    <message>
        <source>AVI Convertor</source>
        <translation>Convertitore AVI</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>Vai a</translation>
    </message>
    <message>
        <source>x0</source>
        <translation>x0</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>Velocità indietro</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>Fotogramma precedente</translation>
    </message>
    <message>
        <source>Forword Frame</source>
        <translation>Fotogramma successivo</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>Avanti veloce</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>Attendere...</translation>
    </message>
    <message>
        <source>Close all Channels</source>
        <translation>Chiudi tutti i canali</translation>
    </message>
    <message>
        <source>Close the selected channels</source>
        <translation>Chiudi i canali selezionati</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>Zoom digitale</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Cattura</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Stampa</translation>
    </message>
    <message>
        <source>Image recording (AVI)</source>
        <translation>Registrazione video (AVI)</translation>
    </message>
    <message>
        <source>Original image recording (MP4)</source>
        <translation>Registrazione originale (MP4)</translation>
    </message>
    <message>
        <source>File Convert</source>
        <translation>Converti file</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>Modalità (diretta o riproduzione)</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>Data/ora</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Risoluzione</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>Titolo canale</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>Nome sito</translation>
    </message>
    <message>
        <source>Site Refresh</source>
        <translation>Aggiorna sito</translation>
    </message>
    <message>
        <source>Backup Start Set</source>
        <translation>Imposta inizio backup</translation>
    </message>
    <message>
        <source>Backup End Set</source>
        <translation>Imposta fine backup</translation>
    </message>
    <message>
        <source>Backup Clear</source>
        <translation>Cancella intervallo backup</translation>
    </message>
    <message>
        <source>Backup Open</source>
        <translation>Apri backup</translation>
    </message>
    <message>
        <source>View One Day</source>
        <translation>Mostra un giorno</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>View all</source>
        <translation>Mostra tutto</translation>
    </message>
    <message>
        <source>Channel Function</source>
        <translation>Funzioni canale</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>Modalità di visualizzazione</translation>
    </message>
    <message>
        <source>Video Recording On/Off</source>
        <translation>Registrazione video sì/no</translation>
    </message>
    <message>
        <source>Show Text</source>
        <translation>Mostra testo</translation>
    </message>
    <message>
        <source>Skin changed.</source>
        <translation>Tema cambiato.</translation>
    </message>
    <message>
        <source>Skin changes require redo.</source>
        <translation>Il cambio di tema richiede un riavvio.</translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation>Scheda %1</translation>
    </message>
</context>
<context>
    <name>TimeoutMsg</name>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
</context>
<context>
    <name>ocmsgbox</name>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation>Non mostrare più questo messaggio</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ScaleText</name>
    <message>
        <source>%1s</source>
        <translation>%1sec</translation>
    </message>
    <message>
        <source>%1m</source>
        <translation>%1min</translation>
    </message>
    <message>
        <source>%1H</source>
        <translation>%1h</translation>
    </message>
    <message>
        <source>%1D</source>
        <translation>%1g</translation>
    </message>
</context>
<context>
    <name>EngineReason</name>
    <message>
        <source>recording not readable</source>
        <translation>la registrazione non può essere letta</translation>
    </message>
    <message>
        <source>recording is empty</source>
        <translation>la registrazione è vuota</translation>
    </message>
    <message>
        <source>recording too small</source>
        <translation>la registrazione è troppo piccola</translation>
    </message>
    <message>
        <source>damaged recording header</source>
        <translation>l'intestazione della registrazione è danneggiata</translation>
    </message>
    <message>
        <source>invalid start date in the recording header</source>
        <translation>la data di inizio nell'intestazione della registrazione non è valida</translation>
    </message>
    <message>
        <source>channel %1, beyond the %2 channels the player shows</source>
        <translation>canale %1, oltre i %2 canali mostrati dal lettore</translation>
    </message>
    <message>
        <source>read-only recording or folder</source>
        <translation>la registrazione o la sua cartella è di sola lettura</translation>
    </message>
    <message>
        <source>no key frame found</source>
        <translation>nessun fotogramma chiave trovato</translation>
    </message>
    <message>
        <source>no time table</source>
        <translation>manca la tabella oraria</translation>
    </message>
    <message>
        <source>the time table cannot be read</source>
        <translation>la tabella oraria non può essere letta</translation>
    </message>
    <message>
        <source>the time table is empty</source>
        <translation>la tabella oraria è vuota</translation>
    </message>
    <message>
        <source>the time table is too large to be one</source>
        <translation>la tabella oraria è troppo grande per esserlo</translation>
    </message>
    <message>
        <source>the time table counts more entries than a table may hold</source>
        <translation>la tabella oraria conta più voci di quante ne possa contenere</translation>
    </message>
    <message>
        <source>the time table holds fewer entries than it counts</source>
        <translation>la tabella oraria contiene meno voci di quelle dichiarate</translation>
    </message>
    <message>
        <source>the time table is cut short</source>
        <translation>la tabella oraria è troncata</translation>
    </message>
    <message>
        <source>the time table has no entries</source>
        <translation>la tabella oraria non ha voci</translation>
    </message>
    <message>
        <source>no entry of the time table lies within the recording</source>
        <translation>nessuna voce della tabella oraria cade nella registrazione</translation>
    </message>
    <message>
        <source>the time table is of channel %1, its recording of channel %2</source>
        <translation>la tabella oraria è del canale %1, la sua registrazione del canale %2</translation>
    </message>
    <message>
        <source>the time table is of %1, its recording of %2</source>
        <translation>la tabella oraria è del %1, la sua registrazione del %2</translation>
    </message>
    <message>
        <source>the index file is of %1, its recording of %2</source>
        <translation>il file indice è del %1, la sua registrazione del %2</translation>
    </message>
    <message>
        <source>the time table points past the end of its recording</source>
        <translation>la tabella oraria punta oltre la fine della registrazione</translation>
    </message>
    <message>
        <source>the index file points past the end of its recording</source>
        <translation>il file indice punta oltre la fine della registrazione</translation>
    </message>
    <message>
        <source>the time table points into its recording's header</source>
        <translation>la tabella oraria punta nell'intestazione della registrazione</translation>
    </message>
    <message>
        <source>the index file points into its recording's header</source>
        <translation>il file indice punta nell'intestazione della registrazione</translation>
    </message>
    <message>
        <source>the times of the time table are not its recording's</source>
        <translation>gli orari della tabella oraria non sono quelli della registrazione</translation>
    </message>
    <message>
        <source>the times of the index file are not its recording's</source>
        <translation>gli orari del file indice non sono quelli della registrazione</translation>
    </message>
    <message>
        <source>the time table points where its recording has no key frame</source>
        <translation>la tabella oraria punta dove la registrazione non ha fotogrammi chiave</translation>
    </message>
    <message>
        <source>the index file points where its recording has no key frame</source>
        <translation>il file indice punta dove la registrazione non ha fotogrammi chiave</translation>
    </message>
</context>
<context>
    <name>ExportReason</name>
    <message>
        <source>The recording was cut short.</source>
        <translation>La registrazione è stata troncata.</translation>
    </message>
    <message>
        <source>The recording was removed.</source>
        <translation>La registrazione è stata rimossa.</translation>
    </message>
    <message>
        <source>The recording cannot be read.</source>
        <translation>La registrazione non può essere letta.</translation>
    </message>
    <message>
        <source>The recording was replaced while it played.</source>
        <translation>La registrazione è stata sostituita durante la riproduzione.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>Il disco è pieno.</translation>
    </message>
    <message>
        <source>The folder cannot be written.</source>
        <translation>Impossibile scrivere nella cartella.</translation>
    </message>
    <message>
        <source>The file or its folder was removed.</source>
        <translation>Il file o la sua cartella è stato rimosso.</translation>
    </message>
    <message>
        <source>The file is larger than the disk allows.</source>
        <translation>Il file è più grande di quanto il disco consenta.</translation>
    </message>
    <message>
        <source>No picture came to record.</source>
        <translation>Nessuna immagine da registrare.</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>Impossibile scrivere il file.</translation>
    </message>
    <message>
        <source>The channel cannot be recorded.</source>
        <translation>Impossibile registrare il canale.</translation>
    </message>
    <message>
        <source>damaged data skipped from %1 to %2</source>
        <translation>dati danneggiati saltati da %1 a %2</translation>
    </message>
    <message>
        <source>damaged sound skipped from %1 to %2</source>
        <translation>audio danneggiato saltato da %1 a %2</translation>
    </message>
    <message>
        <source>the start of the file</source>
        <translation>inizio file</translation>
    </message>
    <message>
        <source>the end of the file</source>
        <translation>fine file</translation>
    </message>
</context>
</TS>
