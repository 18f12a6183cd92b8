// The texts of the upgrade dialogs: 31 messages in each of the 25 languages, UTF-8, in the
// order of TupUpgraderLanguage (English first). "\r" and "\n" are the line breaks the dialogs
// show.
#include "updater/upMessages.h"

namespace ts::updater {

// Indexed first by language row and then by message position, so position k holds the same message
// in every row; position 0 is the wizard's title, for example. Keep the conversions of each entry
// (such as %s, %d, %.1f) the same in number, order and type in every row, because one set of
// arguments goes with all languages: position 8 needs three integers, and position 23 needs two
// strings. The array sizes are fixed, so an extra row or entry does not compile, but a missing
// entry becomes a null pointer.
const char* const kMessageTable[kLanguageCount][kMessagesPerLanguage] = {
    {
        // English
        "Application update wizard",
        "Downloading files...",
        "Upgrade completed!",
        "Current file",
        "All files",
        "Downloading file from",
        "File size: %.1f Kb",
        "Transfer rate: %.1f Kb/s",
        "Estimated time left: %d:%.2d:%.2d",
        "Downloading %d of %d",
        "The update of %s has been successfully completed.\r\rPress the OK button to restart "
        "program.",
        "Enter password",
        "User Name",
        "Password",
        "&Yes",
        "&No",
        "&OK",
        "&Cancel",
        "&Next >",
        "&Later",
        "Warning",
        "Error",
        "Preparing. . .",
        "A newer version of %s was released.\n%s\nDo you want to update your version with the "
        "latest one?",
        "Newer version not found. You actually are\rusing most recent version of this program.",
        "File which contains upgrade information was not found on developer's site.",
        "Host %s unreachable.\r\rPlease check your Internet connection and\rtry to upgrade this "
        "software again later.",
        "The update is not completed.\rWould you like to abort upgrading?",
        "File %s not found or inaccessible.\r\rTry to skip this file and continue upgrade?",
        "Access to remote file \"%s\" is password protected.\n\nPlease enter your username and "
        "password (received after registration) to continue software upgrade.",
        "Connection with remote server lost.\r\rPlease restore connection and try to\rupgrade "
        "this software again later.",
    },
    {
        // Russian
        "Мастер обновления программы",
        "Загрузка файлов...",
        "Обновление завершено!",
        "Текущий файл",
        "Все файлы",
        "Загрузка файла с",
        "Размер файла: %.1f Кб",
        "Скорость передачи: %.1f Кб/с",
        "Осталось времени: %d:%.2d:%.2d",
        "Загрузка %d из %d",
        "Обновление %s успешно завершено.\r\rНажмите кнопку OK, чтобы перезапустить программу.",
        "Введите пароль",
        "Имя пользователя",
        "Пароль",
        "&Да",
        "&Нет",
        "&OK",
        "&Отмена",
        "&Далее >",
        "&Позже",
        "Предупреждение",
        "Ошибка",
        "Подготовка. . .",
        "Вышла новая версия %s.\n%s\nХотите обновить вашу версию до последней?",
        "Новая версия не найдена. Вы уже\rиспользуете последнюю версию этой программы.",
        "Файл с информацией об обновлении не найден на сайте разработчика.",
        "Сервер %s недоступен.\r\rПроверьте подключение к Интернету и\rпопробуйте обновить "
        "программу позже.",
        "Обновление не завершено.\rПрервать обновление?",
        "Файл %s не найден или недоступен.\r\rПропустить этот файл и продолжить обновление?",
        "Доступ к удалённому файлу \"%s\" защищён паролем.\n\nВведите имя пользователя и пароль "
        "(полученные при регистрации), чтобы продолжить обновление.",
        "Соединение с удалённым сервером потеряно.\r\rВосстановите соединение и\rпопробуйте "
        "обновить программу позже.",
    },
    {
        // German
        "Assistent zur Programmaktualisierung",
        "Dateien werden heruntergeladen...",
        "Aktualisierung abgeschlossen!",
        "Aktuelle Datei",
        "Alle Dateien",
        "Datei wird heruntergeladen von",
        "Dateigröße: %.1f Kb",
        "Übertragungsrate: %.1f Kb/s",
        "Geschätzte Restzeit: %d:%.2d:%.2d",
        "Lade %d von %d",
        "Die Aktualisierung von %s wurde erfolgreich abgeschlossen.\r\rKlicken Sie auf OK, um "
        "das Programm neu zu starten.",
        "Kennwort eingeben",
        "Benutzername",
        "Kennwort",
        "&Ja",
        "&Nein",
        "&OK",
        "&Abbrechen",
        "&Weiter >",
        "&Später",
        "Warnung",
        "Fehler",
        "Vorbereitung. . .",
        "Eine neuere Version von %s ist erschienen.\n%s\nMöchten Sie Ihre Version auf die "
        "neueste aktualisieren?",
        "Keine neuere Version gefunden. Sie verwenden\rbereits die neueste Version dieses "
        "Programms.",
        "Die Datei mit den Aktualisierungsinformationen wurde auf der Seite des Herstellers "
        "nicht gefunden.",
        "Server %s nicht erreichbar.\r\rBitte prüfen Sie Ihre Internetverbindung und\r"
        "versuchen Sie die Aktualisierung später erneut.",
        "Die Aktualisierung ist nicht abgeschlossen.\rMöchten Sie die Aktualisierung "
        "abbrechen?",
        "Datei %s nicht gefunden oder nicht zugänglich.\r\rDiese Datei überspringen und die "
        "Aktualisierung fortsetzen?",
        "Der Zugriff auf die entfernte Datei \"%s\" ist kennwortgeschützt.\n\nBitte geben Sie "
        "Benutzername und Kennwort (nach der Registrierung erhalten) ein, um die "
        "Aktualisierung fortzusetzen.",
        "Die Verbindung zum Server wurde unterbrochen.\r\rBitte stellen Sie die Verbindung "
        "wieder her und\rversuchen Sie die Aktualisierung später erneut.",
    },
    {
        // French
        "Assistant de mise à jour",
        "Téléchargement des fichiers...",
        "Mise à jour terminée !",
        "Fichier en cours",
        "Tous les fichiers",
        "Téléchargement du fichier depuis",
        "Taille du fichier : %.1f Ko",
        "Débit : %.1f Ko/s",
        "Temps restant estimé : %d:%.2d:%.2d",
        "Téléchargement %d sur %d",
        "La mise à jour de %s s'est terminée avec succès.\r\rCliquez sur OK pour redémarrer le "
        "programme.",
        "Saisir le mot de passe",
        "Nom d'utilisateur",
        "Mot de passe",
        "&Oui",
        "&Non",
        "&OK",
        "&Annuler",
        "&Suivant >",
        "&Plus tard",
        "Avertissement",
        "Erreur",
        "Préparation. . .",
        "Une nouvelle version de %s est disponible.\n%s\nVoulez-vous mettre à jour votre "
        "version avec la plus récente ?",
        "Aucune nouvelle version trouvée. Vous utilisez\rdéjà la version la plus récente de ce "
        "programme.",
        "Le fichier contenant les informations de mise à jour est introuvable sur le site de "
        "l'éditeur.",
        "Serveur %s inaccessible.\r\rVérifiez votre connexion Internet et\rréessayez la mise à "
        "jour plus tard.",
        "La mise à jour n'est pas terminée.\rVoulez-vous abandonner la mise à jour ?",
        "Fichier %s introuvable ou inaccessible.\r\rIgnorer ce fichier et poursuivre la mise à "
        "jour ?",
        "L'accès au fichier distant \"%s\" est protégé par un mot de passe.\n\nSaisissez votre "
        "nom d'utilisateur et votre mot de passe (reçus lors de l'enregistrement) pour "
        "poursuivre la mise à jour.",
        "La connexion au serveur distant a été perdue.\r\rRétablissez la connexion et\r"
        "réessayez la mise à jour plus tard.",
    },
    {
        // Spanish
        "Asistente de actualización",
        "Descargando archivos...",
        "¡Actualización completada!",
        "Archivo actual",
        "Todos los archivos",
        "Descargando archivo desde",
        "Tamaño del archivo: %.1f Kb",
        "Velocidad de transferencia: %.1f Kb/s",
        "Tiempo restante estimado: %d:%.2d:%.2d",
        "Descargando %d de %d",
        "La actualización de %s se ha completado correctamente.\r\rPulse el botón Aceptar para "
        "reiniciar el programa.",
        "Introduzca la contraseña",
        "Nombre de usuario",
        "Contraseña",
        "&Sí",
        "&No",
        "&Aceptar",
        "&Cancelar",
        "&Siguiente >",
        "&Más tarde",
        "Advertencia",
        "Error",
        "Preparando. . .",
        "Se ha publicado una versión nueva de %s.\n%s\n¿Desea actualizar su versión a la más "
        "reciente?",
        "No se encontró una versión más nueva. Ya está\rusando la versión más reciente de este "
        "programa.",
        "No se encontró en el sitio del fabricante el archivo con la información de "
        "actualización.",
        "No se puede acceder al servidor %s.\r\rCompruebe su conexión a Internet e\rintente "
        "actualizar más tarde.",
        "La actualización no ha terminado.\r¿Desea cancelar la actualización?",
        "Archivo %s no encontrado o inaccesible.\r\r¿Omitir este archivo y continuar la "
        "actualización?",
        "El acceso al archivo remoto \"%s\" está protegido con contraseña.\n\nIntroduzca su "
        "usuario y contraseña (recibidos al registrarse) para continuar la actualización.",
        "Se perdió la conexión con el servidor remoto.\r\rRestablezca la conexión e\rintente "
        "actualizar más tarde.",
    },
    {
        // Portuguese
        "Assistente de actualização",
        "A transferir ficheiros...",
        "Actualização concluída!",
        "Ficheiro actual",
        "Todos os ficheiros",
        "A transferir ficheiro de",
        "Tamanho do ficheiro: %.1f Kb",
        "Taxa de transferência: %.1f Kb/s",
        "Tempo restante estimado: %d:%.2d:%.2d",
        "A transferir %d de %d",
        "A actualização de %s foi concluída com êxito.\r\rPrima o botão OK para reiniciar o "
        "programa.",
        "Introduza a palavra-passe",
        "Nome de utilizador",
        "Palavra-passe",
        "&Sim",
        "&Não",
        "&OK",
        "&Cancelar",
        "&Seguinte >",
        "&Mais tarde",
        "Aviso",
        "Erro",
        "A preparar. . .",
        "Foi lançada uma nova versão de %s.\n%s\nPretende actualizar a sua versão para a mais "
        "recente?",
        "Não foi encontrada uma versão mais recente. Já está\ra utilizar a versão mais recente "
        "deste programa.",
        "O ficheiro com as informações de actualização não foi encontrado no site do "
        "fabricante.",
        "Servidor %s inacessível.\r\rVerifique a sua ligação à Internet e\rtente actualizar "
        "mais tarde.",
        "A actualização não está concluída.\rPretende cancelar a actualização?",
        "Ficheiro %s não encontrado ou inacessível.\r\rIgnorar este ficheiro e continuar a "
        "actualização?",
        "O acesso ao ficheiro remoto \"%s\" está protegido por palavra-passe.\n\nIntroduza o "
        "seu nome de utilizador e palavra-passe (recebidos após o registo) para continuar a "
        "actualização.",
        "A ligação ao servidor remoto foi perdida.\r\rRestabeleça a ligação e\rtente "
        "actualizar mais tarde.",
    },
    {
        // Portuguese (Brazil)
        "Assistente de atualização",
        "Baixando arquivos...",
        "Atualização concluída!",
        "Arquivo atual",
        "Todos os arquivos",
        "Baixando arquivo de",
        "Tamanho do arquivo: %.1f Kb",
        "Taxa de transferência: %.1f Kb/s",
        "Tempo restante estimado: %d:%.2d:%.2d",
        "Baixando %d de %d",
        "A atualização de %s foi concluída com sucesso.\r\rClique em OK para reiniciar o "
        "programa.",
        "Digite a senha",
        "Nome de usuário",
        "Senha",
        "&Sim",
        "&Não",
        "&OK",
        "&Cancelar",
        "&Avançar >",
        "&Mais tarde",
        "Aviso",
        "Erro",
        "Preparando. . .",
        "Uma nova versão de %s foi lançada.\n%s\nDeseja atualizar sua versão para a mais "
        "recente?",
        "Nenhuma versão mais nova encontrada. Você já está\rusando a versão mais recente deste "
        "programa.",
        "O arquivo com as informações de atualização não foi encontrado no site do "
        "desenvolvedor.",
        "Servidor %s inacessível.\r\rVerifique sua conexão com a Internet e\rtente atualizar "
        "mais tarde.",
        "A atualização não foi concluída.\rDeseja cancelar a atualização?",
        "Arquivo %s não encontrado ou inacessível.\r\rIgnorar este arquivo e continuar a "
        "atualização?",
        "O acesso ao arquivo remoto \"%s\" é protegido por senha.\n\nDigite seu usuário e "
        "senha (recebidos após o cadastro) para continuar a atualização.",
        "A conexão com o servidor remoto foi perdida.\r\rRestabeleça a conexão e\rtente "
        "atualizar mais tarde.",
    },
    {
        // Italian
        "Procedura di aggiornamento",
        "Download dei file in corso...",
        "Aggiornamento completato!",
        "File corrente",
        "Tutti i file",
        "Download del file da",
        "Dimensione del file: %.1f Kb",
        "Velocità di trasferimento: %.1f Kb/s",
        "Tempo residuo stimato: %d:%.2d:%.2d",
        "Download %d di %d",
        "L'aggiornamento di %s è stato completato.\r\rPremere OK per riavviare il programma.",
        "Inserire la password",
        "Nome utente",
        "Password",
        "&Sì",
        "&No",
        "&OK",
        "&Annulla",
        "&Avanti >",
        "&Più tardi",
        "Attenzione",
        "Errore",
        "Preparazione. . .",
        "È disponibile una nuova versione di %s.\n%s\nAggiornare la versione in uso alla più "
        "recente?",
        "Nessuna versione più recente trovata. Si sta già\rusando la versione più recente di "
        "questo programma.",
        "Il file con le informazioni di aggiornamento non è stato trovato sul sito del "
        "produttore.",
        "Server %s non raggiungibile.\r\rControllare la connessione a Internet e\rriprovare "
        "l'aggiornamento più tardi.",
        "L'aggiornamento non è completato.\rInterrompere l'aggiornamento?",
        "File %s non trovato o non accessibile.\r\rSaltare questo file e continuare "
        "l'aggiornamento?",
        "L'accesso al file remoto \"%s\" è protetto da password.\n\nInserire nome utente e "
        "password (ricevuti con la registrazione) per continuare l'aggiornamento.",
        "Connessione con il server remoto persa.\r\rRipristinare la connessione e\rriprovare "
        "l'aggiornamento più tardi.",
    },
    {
        // Dutch
        "Wizard programma-update",
        "Bestanden downloaden...",
        "Update voltooid!",
        "Huidig bestand",
        "Alle bestanden",
        "Bestand downloaden van",
        "Bestandsgrootte: %.1f Kb",
        "Overdrachtssnelheid: %.1f Kb/s",
        "Geschatte resterende tijd: %d:%.2d:%.2d",
        "Downloaden %d van %d",
        "De update van %s is met succes voltooid.\r\rKlik op OK om het programma opnieuw te "
        "starten.",
        "Wachtwoord invoeren",
        "Gebruikersnaam",
        "Wachtwoord",
        "&Ja",
        "&Nee",
        "&OK",
        "&Annuleren",
        "&Volgende >",
        "&Later",
        "Waarschuwing",
        "Fout",
        "Voorbereiden. . .",
        "Er is een nieuwere versie van %s verschenen.\n%s\nWilt u uw versie bijwerken naar de "
        "nieuwste?",
        "Geen nieuwere versie gevonden. U gebruikt\ral de nieuwste versie van dit programma.",
        "Het bestand met de update-informatie is niet gevonden op de site van de ontwikkelaar.",
        "Server %s onbereikbaar.\r\rControleer uw internetverbinding en\rprobeer later "
        "opnieuw bij te werken.",
        "De update is niet voltooid.\rWilt u het bijwerken afbreken?",
        "Bestand %s niet gevonden of niet toegankelijk.\r\rDit bestand overslaan en doorgaan "
        "met bijwerken?",
        "Toegang tot extern bestand \"%s\" is met een wachtwoord beveiligd.\n\nVoer uw "
        "gebruikersnaam en wachtwoord in (ontvangen na registratie) om verder te gaan.",
        "Verbinding met de server verbroken.\r\rHerstel de verbinding en\rprobeer later "
        "opnieuw bij te werken.",
    },
    {
        // Danish
        "Guide til programopdatering",
        "Henter filer...",
        "Opdatering fuldført!",
        "Aktuel fil",
        "Alle filer",
        "Henter fil fra",
        "Filstørrelse: %.1f Kb",
        "Overførselshastighed: %.1f Kb/s",
        "Anslået resterende tid: %d:%.2d:%.2d",
        "Henter %d af %d",
        "Opdateringen af %s er fuldført.\r\rTryk på OK for at genstarte programmet.",
        "Indtast adgangskode",
        "Brugernavn",
        "Adgangskode",
        "&Ja",
        "&Nej",
        "&OK",
        "&Annuller",
        "&Næste >",
        "&Senere",
        "Advarsel",
        "Fejl",
        "Forbereder. . .",
        "En nyere version af %s er udgivet.\n%s\nVil du opdatere din version til den nyeste?",
        "Ingen nyere version fundet. Du bruger\rallerede den nyeste version af programmet.",
        "Filen med opdateringsoplysninger blev ikke fundet på udviklerens websted.",
        "Serveren %s kan ikke nås.\r\rKontroller din internetforbindelse og\rprøv at opdatere "
        "igen senere.",
        "Opdateringen er ikke fuldført.\rVil du afbryde opdateringen?",
        "Filen %s blev ikke fundet eller er utilgængelig.\r\rSpring filen over og fortsæt "
        "opdateringen?",
        "Adgang til fjernfilen \"%s\" er beskyttet med adgangskode.\n\nIndtast brugernavn og "
        "adgangskode (modtaget ved registrering) for at fortsætte opdateringen.",
        "Forbindelsen til serveren blev afbrudt.\r\rGenopret forbindelsen og\rprøv at "
        "opdatere igen senere.",
    },
    {
        // Swedish
        "Guide för programuppdatering",
        "Hämtar filer...",
        "Uppdateringen är klar!",
        "Aktuell fil",
        "Alla filer",
        "Hämtar fil från",
        "Filstorlek: %.1f Kb",
        "Överföringshastighet: %.1f Kb/s",
        "Beräknad återstående tid: %d:%.2d:%.2d",
        "Hämtar %d av %d",
        "Uppdateringen av %s har slutförts.\r\rTryck på OK för att starta om programmet.",
        "Ange lösenord",
        "Användarnamn",
        "Lösenord",
        "&Ja",
        "&Nej",
        "&OK",
        "&Avbryt",
        "&Nästa >",
        "&Senare",
        "Varning",
        "Fel",
        "Förbereder. . .",
        "En nyare version av %s har släppts.\n%s\nVill du uppdatera till den senaste "
        "versionen?",
        "Ingen nyare version hittades. Du använder\rredan den senaste versionen av programmet.",
        "Filen med uppdateringsinformation hittades inte på utvecklarens webbplats.",
        "Servern %s kan inte nås.\r\rKontrollera din Internetanslutning och\rförsök uppdatera "
        "igen senare.",
        "Uppdateringen är inte klar.\rVill du avbryta uppdateringen?",
        "Filen %s hittades inte eller är otillgänglig.\r\rHoppa över filen och fortsätta "
        "uppdateringen?",
        "Åtkomst till fjärrfilen \"%s\" är lösenordsskyddad.\n\nAnge användarnamn och "
        "lösenord (som du fick vid registreringen) för att fortsätta uppdateringen.",
        "Anslutningen till servern bröts.\r\rÅterställ anslutningen och\rförsök uppdatera "
        "igen senare.",
    },
    {
        // Finnish
        "Ohjelman päivitysohjattu",
        "Ladataan tiedostoja...",
        "Päivitys valmis!",
        "Nykyinen tiedosto",
        "Kaikki tiedostot",
        "Ladataan tiedostoa osoitteesta",
        "Tiedoston koko: %.1f Kt",
        "Siirtonopeus: %.1f Kt/s",
        "Arvioitu jäljellä oleva aika: %d:%.2d:%.2d",
        "Ladataan %d / %d",
        "Ohjelman %s päivitys on valmis.\r\rKäynnistä ohjelma uudelleen painamalla OK.",
        "Anna salasana",
        "Käyttäjätunnus",
        "Salasana",
        "&Kyllä",
        "&Ei",
        "&OK",
        "&Peruuta",
        "&Seuraava >",
        "&Myöhemmin",
        "Varoitus",
        "Virhe",
        "Valmistellaan. . .",
        "Ohjelmasta %s on julkaistu uudempi versio.\n%s\nHaluatko päivittää uusimpaan "
        "versioon?",
        "Uudempaa versiota ei löytynyt. Käytät jo\rohjelman uusinta versiota.",
        "Päivitystiedot sisältävää tiedostoa ei löytynyt kehittäjän sivustolta.",
        "Palvelimeen %s ei saada yhteyttä.\r\rTarkista Internet-yhteys ja\ryritä päivitystä "
        "myöhemmin uudelleen.",
        "Päivitys on kesken.\rHaluatko keskeyttää päivityksen?",
        "Tiedostoa %s ei löydy tai siihen ei päästä.\r\rOhitetaanko tiedosto ja jatketaanko "
        "päivitystä?",
        "Etätiedosto \"%s\" on suojattu salasanalla.\n\nAnna käyttäjätunnus ja salasana "
        "(saatu rekisteröinnin yhteydessä) jatkaaksesi päivitystä.",
        "Yhteys palvelimeen katkesi.\r\rMuodosta yhteys uudelleen ja\ryritä päivitystä "
        "myöhemmin uudelleen.",
    },
    {
        // Estonian
        "Programmi uuendamise viisard",
        "Failide allalaadimine...",
        "Uuendus on lõpetatud!",
        "Praegune fail",
        "Kõik failid",
        "Faili allalaadimine aadressilt",
        "Faili suurus: %.1f Kb",
        "Edastuskiirus: %.1f Kb/s",
        "Hinnanguline järelejäänud aeg: %d:%.2d:%.2d",
        "Allalaadimine %d / %d",
        "Programmi %s uuendamine õnnestus.\r\rProgrammi taaskäivitamiseks vajutage OK.",
        "Sisestage parool",
        "Kasutajanimi",
        "Parool",
        "&Jah",
        "&Ei",
        "&OK",
        "&Loobu",
        "&Edasi >",
        "&Hiljem",
        "Hoiatus",
        "Viga",
        "Ettevalmistus. . .",
        "Programmist %s on ilmunud uuem versioon.\n%s\nKas soovite uuendada uusimale "
        "versioonile?",
        "Uuemat versiooni ei leitud. Kasutate juba\rselle programmi uusimat versiooni.",
        "Uuendusteabega faili ei leitud arendaja veebisaidilt.",
        "Server %s ei ole kättesaadav.\r\rKontrollige Interneti-ühendust ja\rproovige "
        "hiljem uuesti.",
        "Uuendamine ei ole lõpetatud.\rKas soovite uuendamise katkestada?",
        "Faili %s ei leitud või see pole kättesaadav.\r\rKas jätta see fail vahele ja "
        "jätkata?",
        "Juurdepääs kaugfailile \"%s\" on parooliga kaitstud.\n\nUuendamise jätkamiseks "
        "sisestage kasutajanimi ja parool (saadud registreerimisel).",
        "Ühendus serveriga katkes.\r\rTaastage ühendus ja\rproovige hiljem uuesti.",
    },
    {
        // Ukrainian
        "Майстер оновлення програми",
        "Завантаження файлів...",
        "Оновлення завершено!",
        "Поточний файл",
        "Усі файли",
        "Завантаження файлу з",
        "Розмір файлу: %.1f Кб",
        "Швидкість передачі: %.1f Кб/с",
        "Залишилося часу: %d:%.2d:%.2d",
        "Завантаження %d з %d",
        "Оновлення %s успішно завершено.\r\rНатисніть OK, щоб перезапустити програму.",
        "Введіть пароль",
        "Ім'я користувача",
        "Пароль",
        "&Так",
        "&Ні",
        "&OK",
        "&Скасувати",
        "&Далі >",
        "&Пізніше",
        "Попередження",
        "Помилка",
        "Підготовка. . .",
        "Вийшла нова версія %s.\n%s\nБажаєте оновити вашу версію до останньої?",
        "Нової версії не знайдено. Ви вже\rвикористовуєте останню версію цієї програми.",
        "Файл з інформацією про оновлення не знайдено на сайті розробника.",
        "Сервер %s недоступний.\r\rПеревірте з'єднання з Інтернетом і\rспробуйте оновити "
        "програму пізніше.",
        "Оновлення не завершено.\rПерервати оновлення?",
        "Файл %s не знайдено або він недоступний.\r\rПропустити цей файл і продовжити "
        "оновлення?",
        "Доступ до віддаленого файлу \"%s\" захищено паролем.\n\nВведіть ім'я користувача та "
        "пароль (отримані під час реєстрації), щоб продовжити оновлення.",
        "З'єднання з віддаленим сервером втрачено.\r\rВідновіть з'єднання і\rспробуйте "
        "оновити програму пізніше.",
    },
    {
        // Czech
        "Průvodce aktualizací programu",
        "Stahování souborů...",
        "Aktualizace dokončena!",
        "Aktuální soubor",
        "Všechny soubory",
        "Stahování souboru z",
        "Velikost souboru: %.1f Kb",
        "Přenosová rychlost: %.1f Kb/s",
        "Odhadovaný zbývající čas: %d:%.2d:%.2d",
        "Stahování %d z %d",
        "Aktualizace %s byla úspěšně dokončena.\r\rStiskněte OK pro restart programu.",
        "Zadejte heslo",
        "Uživatelské jméno",
        "Heslo",
        "&Ano",
        "&Ne",
        "&OK",
        "&Storno",
        "&Další >",
        "&Později",
        "Upozornění",
        "Chyba",
        "Příprava. . .",
        "Byla vydána novější verze %s.\n%s\nChcete aktualizovat svou verzi na nejnovější?",
        "Novější verze nebyla nalezena. Již používáte\rnejnovější verzi tohoto programu.",
        "Soubor s informacemi o aktualizaci nebyl na stránkách výrobce nalezen.",
        "Server %s je nedostupný.\r\rZkontrolujte připojení k Internetu a\rzkuste aktualizaci "
        "později.",
        "Aktualizace není dokončena.\rChcete aktualizaci přerušit?",
        "Soubor %s nebyl nalezen nebo je nepřístupný.\r\rPřeskočit tento soubor a pokračovat "
        "v aktualizaci?",
        "Přístup ke vzdálenému souboru \"%s\" je chráněn heslem.\n\nZadejte uživatelské jméno "
        "a heslo (obdržené při registraci) pro pokračování aktualizace.",
        "Spojení se vzdáleným serverem bylo ztraceno.\r\rObnovte připojení a\rzkuste "
        "aktualizaci později.",
    },
    {
        // Hungarian
        "Programfrissítő varázsló",
        "Fájlok letöltése...",
        "A frissítés befejeződött!",
        "Aktuális fájl",
        "Összes fájl",
        "Fájl letöltése innen",
        "Fájlméret: %.1f Kb",
        "Átviteli sebesség: %.1f Kb/s",
        "Becsült hátralévő idő: %d:%.2d:%.2d",
        "Letöltés: %d / %d",
        "A(z) %s frissítése sikeresen befejeződött.\r\rA program újraindításához nyomja meg "
        "az OK gombot.",
        "Jelszó megadása",
        "Felhasználónév",
        "Jelszó",
        "&Igen",
        "&Nem",
        "&OK",
        "&Mégse",
        "&Tovább >",
        "&Később",
        "Figyelmeztetés",
        "Hiba",
        "Előkészítés. . .",
        "Megjelent a(z) %s újabb verziója.\n%s\nSzeretné frissíteni a legújabb verzióra?",
        "Nem található újabb verzió. Már a program\rlegújabb verzióját használja.",
        "A frissítési információkat tartalmazó fájl nem található a fejlesztő oldalán.",
        "A(z) %s kiszolgáló nem érhető el.\r\rEllenőrizze az internetkapcsolatot, és\rpróbálja "
        "meg később a frissítést.",
        "A frissítés nem fejeződött be.\rMegszakítja a frissítést?",
        "A(z) %s fájl nem található vagy nem érhető el.\r\rKihagyja ezt a fájlt, és "
        "folytatja a frissítést?",
        "A(z) \"%s\" távoli fájl jelszóval védett.\n\nA frissítés folytatásához adja meg a "
        "regisztrációkor kapott felhasználónevet és jelszót.",
        "Megszakadt a kapcsolat a kiszolgálóval.\r\rÁllítsa helyre a kapcsolatot, és\r"
        "próbálja meg később a frissítést.",
    },
    {
        // Romanian
        "Asistent de actualizare",
        "Se descarcă fișierele...",
        "Actualizare finalizată!",
        "Fișierul curent",
        "Toate fișierele",
        "Se descarcă fișierul de la",
        "Dimensiune fișier: %.1f Kb",
        "Viteză de transfer: %.1f Kb/s",
        "Timp rămas estimat: %d:%.2d:%.2d",
        "Se descarcă %d din %d",
        "Actualizarea %s s-a încheiat cu succes.\r\rApăsați OK pentru a reporni programul.",
        "Introduceți parola",
        "Nume utilizator",
        "Parolă",
        "&Da",
        "&Nu",
        "&OK",
        "&Anulare",
        "&Înainte >",
        "Mai &târziu",
        "Avertisment",
        "Eroare",
        "Pregătire. . .",
        "A apărut o versiune nouă a %s.\n%s\nDoriți să actualizați la cea mai recentă "
        "versiune?",
        "Nu s-a găsit o versiune mai nouă. Folosiți deja\rcea mai recentă versiune a acestui "
        "program.",
        "Fișierul cu informațiile de actualizare nu a fost găsit pe site-ul producătorului.",
        "Serverul %s nu poate fi accesat.\r\rVerificați conexiunea la Internet și\rîncercați "
        "actualizarea mai târziu.",
        "Actualizarea nu este terminată.\rDoriți să renunțați la actualizare?",
        "Fișierul %s nu a fost găsit sau nu este accesibil.\r\rSăriți peste acest fișier și "
        "continuați actualizarea?",
        "Accesul la fișierul de la distanță \"%s\" este protejat prin parolă.\n\nIntroduceți "
        "numele de utilizator și parola (primite la înregistrare) pentru a continua.",
        "Conexiunea cu serverul a fost pierdută.\r\rRestabiliți conexiunea și\rîncercați "
        "actualizarea mai târziu.",
    },
    {
        // Catalan
        "Assistent d'actualització",
        "S'estan baixant els fitxers...",
        "Actualització completada!",
        "Fitxer actual",
        "Tots els fitxers",
        "S'està baixant el fitxer de",
        "Mida del fitxer: %.1f Kb",
        "Velocitat de transferència: %.1f Kb/s",
        "Temps restant estimat: %d:%.2d:%.2d",
        "Baixant %d de %d",
        "L'actualització de %s s'ha completat correctament.\r\rPremeu D'acord per reiniciar el "
        "programa.",
        "Introduïu la contrasenya",
        "Nom d'usuari",
        "Contrasenya",
        "&Sí",
        "&No",
        "&D'acord",
        "&Cancel·la",
        "&Següent >",
        "&Més tard",
        "Avís",
        "Error",
        "Preparant. . .",
        "S'ha publicat una versió nova de %s.\n%s\nVoleu actualitzar la vostra versió a la més "
        "recent?",
        "No s'ha trobat cap versió més nova. Ja feu servir\rla versió més recent d'aquest "
        "programa.",
        "No s'ha trobat al lloc del fabricant el fitxer amb la informació d'actualització.",
        "No es pot accedir al servidor %s.\r\rComproveu la connexió a Internet i\rtorneu a "
        "provar d'actualitzar més tard.",
        "L'actualització no s'ha completat.\rVoleu cancel·lar l'actualització?",
        "No s'ha trobat el fitxer %s o no és accessible.\r\rVoleu ometre aquest fitxer i "
        "continuar l'actualització?",
        "L'accés al fitxer remot \"%s\" està protegit amb contrasenya.\n\nIntroduïu el nom "
        "d'usuari i la contrasenya (rebuts en registrar-vos) per continuar l'actualització.",
        "S'ha perdut la connexió amb el servidor.\r\rRestabliu la connexió i\rtorneu a provar "
        "d'actualitzar més tard.",
    },
    {
        // Basque
        "Programa eguneratzeko morroia",
        "Fitxategiak deskargatzen...",
        "Eguneratzea osatu da!",
        "Uneko fitxategia",
        "Fitxategi guztiak",
        "Fitxategia deskargatzen hemendik",
        "Fitxategiaren tamaina: %.1f Kb",
        "Transferentzia-abiadura: %.1f Kb/s",
        "Geratzen den denbora: %d:%.2d:%.2d",
        "Deskargatzen: %d / %d",
        "%s ondo eguneratu da.\r\rSakatu Ados programa berrabiarazteko.",
        "Idatzi pasahitza",
        "Erabiltzaile-izena",
        "Pasahitza",
        "&Bai",
        "&Ez",
        "&Ados",
        "&Utzi",
        "&Hurrengoa >",
        "&Geroago",
        "Abisua",
        "Errorea",
        "Prestatzen. . .",
        "%s programaren bertsio berria argitaratu da.\n%s\nAzken bertsiora eguneratu nahi "
        "duzu?",
        "Ez da bertsio berriagorik aurkitu. Programa honen\razken bertsioa erabiltzen ari "
        "zara.",
        "Ez da aurkitu eguneratze-informazioa duen fitxategia garatzailearen gunean.",
        "Ezin da %s zerbitzarira konektatu.\r\rEgiaztatu Interneteko konexioa eta\rsaiatu "
        "berriro eguneratzen geroago.",
        "Eguneratzea ez da amaitu.\rEguneratzea bertan behera utzi nahi duzu?",
        "Ez da %s fitxategia aurkitu edo ezin da atzitu.\r\rFitxategi hau saltatu eta "
        "eguneratzen jarraitu?",
        "\"%s\" urruneko fitxategia pasahitzez babestuta dago.\n\nIdatzi erabiltzaile-izena "
        "eta pasahitza (erregistratzean jasoak) eguneratzen jarraitzeko.",
        "Zerbitzariarekiko konexioa galdu da.\r\rBerreskuratu konexioa eta\rsaiatu berriro "
        "eguneratzen geroago.",
    },
    {
        // Afrikaans
        "Programopdateringsassistent",
        "Lêers word afgelaai...",
        "Opdatering voltooi!",
        "Huidige lêer",
        "Alle lêers",
        "Lêer word afgelaai vanaf",
        "Lêergrootte: %.1f Kb",
        "Oordragspoed: %.1f Kb/s",
        "Geskatte oorblywende tyd: %d:%.2d:%.2d",
        "Laai %d van %d af",
        "Die opdatering van %s is suksesvol voltooi.\r\rDruk OK om die program weer te begin.",
        "Tik wagwoord in",
        "Gebruikersnaam",
        "Wagwoord",
        "&Ja",
        "&Nee",
        "&OK",
        "&Kanselleer",
        "&Volgende >",
        "&Later",
        "Waarskuwing",
        "Fout",
        "Berei voor. . .",
        "'n Nuwer weergawe van %s is vrygestel.\n%s\nWil u u weergawe na die nuutste "
        "opdateer?",
        "Geen nuwer weergawe gevind nie. U gebruik\ralreeds die nuutste weergawe van hierdie "
        "program.",
        "Die lêer met opdateringsinligting is nie op die ontwikkelaar se webwerf gevind nie.",
        "Bediener %s is onbereikbaar.\r\rKontroleer u internetverbinding en\rprobeer later "
        "weer opdateer.",
        "Die opdatering is nie voltooi nie.\rWil u die opdatering staak?",
        "Lêer %s nie gevind nie of ontoeganklik.\r\rSlaan hierdie lêer oor en gaan voort met "
        "die opdatering?",
        "Toegang tot die afgeleë lêer \"%s\" is met 'n wagwoord beskerm.\n\nTik u "
        "gebruikersnaam en wagwoord in (ontvang ná registrasie) om voort te gaan.",
        "Verbinding met die bediener is verbreek.\r\rHerstel die verbinding en\rprobeer later "
        "weer opdateer.",
    },
    {
        // Chinese Traditional
        "軟體升級精靈",
        "檔案下載中",
        "升級完成！",
        "目前的檔案",
        "全部的檔案",
        "檔案下載來源",
        "檔案大小:%.1f Kb",
        "傳輸速率:%.1f Kb/s",
        "估計剩餘時間: %d:%.2d:%.2d",
        "目前正在下載:%d of %d",
        "%s 已經升級完成，\r\r請按[確定]鍵重新啟動程式",
        "請輸入密碼",
        "帳號",
        "密碼",
        "開始升級",
        "[&N]否",
        "[&O]確定",
        "[&C]取消",
        "[&N]下一個>",
        "以後再說",
        "警告",
        "錯誤",
        "準備中",
        "%s已經有新版本推出，\n%s\n您要升級到新版本嗎？",
        "沒有發現新的版本，您目前已經是最新版本。",
        "在伺服器中無法找到升級的相關資訊。",
        "無法與伺服器%s連線。\r\r請檢查您的網際網路設定之後再進行升級操作。",
        "升級操作尚未完成，\r您確定要放棄升級嗎？",
        "檔案%s找不到或者發生錯誤，\r\r您要忽略這個檔案並且繼續升級操作嗎？",
        "遠端的檔案\"%s\"被密碼保護，\n\n請輸入您的帳號及密碼[註冊使用者]來繼續進行升級操作。",
        "與遠端伺服器的連線中斷，\r\r請重新連線後再進行升級操作。",
    },
    {
        // Chinese Simplified
        "软件升级精灵",
        "文档下载中",
        "升级完成！",
        "当前的文档",
        "全部的文档",
        "文档下载源",
        "文档大小:%.1f Kb",
        "传输速率:%.1f Kb/s",
        "估计剩余时间: %d:%.2d:%.2d",
        "当前正在下载:%d of %d",
        "%s 已经升级完成，\r\r请按[确定]键重新启动程序",
        "请输入密码",
        "帐号",
        "密码",
        "开始升级",
        "[&N]否",
        "[&O]确定",
        "[&C]取消",
        "[&N]下一个>",
        "以后再说",
        "警告",
        "错误",
        "准备中",
        "%s已经有新版本推出，\n%s\n您要升级到新版本吗？",
        "没有发现新的版本，您目前已经是最新版本。",
        "在服务器中无法找到升级的相关信息。",
        "无法与服务器%s连接。\r\r请检查您的internet设定之后再进行升级操作。",
        "升级操作尚未完成，\r您确定要放弃升级吗？",
        "文档%s找不到或者发生错误，\r\r您要忽略这个文档并且继续升级操作吗？",
        "远端的文档\"%s\"被密码保护，\n\n请输入您的帐号及密码[注册用户]来继续进行升级操作。",
        "与远端服务器的连接中断，\r\r请重新连接后再进行升级操作。",
    },
    {
        // Indonesian
        "Wizard pembaruan aplikasi",
        "Mengunduh berkas...",
        "Pembaruan selesai!",
        "Berkas saat ini",
        "Semua berkas",
        "Mengunduh berkas dari",
        "Ukuran berkas: %.1f Kb",
        "Kecepatan transfer: %.1f Kb/s",
        "Perkiraan sisa waktu: %d:%.2d:%.2d",
        "Mengunduh %d dari %d",
        "Pembaruan %s telah berhasil diselesaikan.\r\rTekan tombol OK untuk memulai ulang "
        "program.",
        "Masukkan kata sandi",
        "Nama pengguna",
        "Kata sandi",
        "&Ya",
        "&Tidak",
        "&OK",
        "&Batal",
        "&Berikutnya >",
        "&Nanti",
        "Peringatan",
        "Kesalahan",
        "Menyiapkan. . .",
        "Versi baru %s telah dirilis.\n%s\nApakah Anda ingin memperbarui ke versi terbaru?",
        "Versi yang lebih baru tidak ditemukan. Anda sudah\rmenggunakan versi terbaru program "
        "ini.",
        "Berkas yang berisi informasi pembaruan tidak ditemukan di situs pengembang.",
        "Server %s tidak dapat dijangkau.\r\rPeriksa koneksi Internet Anda dan\rcoba perbarui "
        "lagi nanti.",
        "Pembaruan belum selesai.\rApakah Anda ingin membatalkan pembaruan?",
        "Berkas %s tidak ditemukan atau tidak dapat diakses.\r\rLewati berkas ini dan lanjutkan "
        "pembaruan?",
        "Akses ke berkas jarak jauh \"%s\" dilindungi kata sandi.\n\nMasukkan nama pengguna "
        "dan kata sandi (diterima setelah registrasi) untuk melanjutkan pembaruan.",
        "Koneksi dengan server terputus.\r\rPulihkan koneksi dan\rcoba perbarui lagi nanti.",
    },
    {
        // Malay
        "Wizard kemas kini aplikasi",
        "Memuat turun fail...",
        "Kemas kini selesai!",
        "Fail semasa",
        "Semua fail",
        "Memuat turun fail dari",
        "Saiz fail: %.1f Kb",
        "Kadar pemindahan: %.1f Kb/s",
        "Anggaran masa berbaki: %d:%.2d:%.2d",
        "Memuat turun %d daripada %d",
        "Kemas kini %s telah berjaya diselesaikan.\r\rTekan butang OK untuk memulakan semula "
        "program.",
        "Masukkan kata laluan",
        "Nama pengguna",
        "Kata laluan",
        "&Ya",
        "&Tidak",
        "&OK",
        "&Batal",
        "&Seterusnya >",
        "&Kemudian",
        "Amaran",
        "Ralat",
        "Menyediakan. . .",
        "Versi baharu %s telah dikeluarkan.\n%s\nAdakah anda mahu mengemas kini kepada versi "
        "terkini?",
        "Versi baharu tidak ditemui. Anda sudah\rmenggunakan versi terkini program ini.",
        "Fail yang mengandungi maklumat kemas kini tidak ditemui di laman pembangun.",
        "Pelayan %s tidak dapat dicapai.\r\rSila semak sambungan Internet anda dan\rcuba kemas "
        "kini semula kemudian.",
        "Kemas kini belum selesai.\rAdakah anda mahu membatalkan kemas kini?",
        "Fail %s tidak ditemui atau tidak boleh dicapai.\r\rLangkau fail ini dan teruskan "
        "kemas kini?",
        "Akses ke fail jauh \"%s\" dilindungi kata laluan.\n\nSila masukkan nama pengguna dan "
        "kata laluan (diterima selepas pendaftaran) untuk meneruskan kemas kini.",
        "Sambungan dengan pelayan terputus.\r\rSila pulihkan sambungan dan\rcuba kemas kini "
        "semula kemudian.",
    },
    {
        // Icelandic
        "Uppfærsluleiðsögn forrits",
        "Sæki skrár...",
        "Uppfærslu lokið!",
        "Núverandi skrá",
        "Allar skrár",
        "Sæki skrá frá",
        "Skráarstærð: %.1f Kb",
        "Flutningshraði: %.1f Kb/s",
        "Áætlaður tími eftir: %d:%.2d:%.2d",
        "Sæki %d af %d",
        "Uppfærslu á %s er lokið.\r\rÝttu á Í lagi til að endurræsa forritið.",
        "Sláðu inn lykilorð",
        "Notandanafn",
        "Lykilorð",
        "&Já",
        "&Nei",
        "Í &lagi",
        "&Hætta við",
        "Á&fram >",
        "&Seinna",
        "Viðvörun",
        "Villa",
        "Undirbý. . .",
        "Ný útgáfa af %s er komin út.\n%s\nViltu uppfæra í nýjustu útgáfuna?",
        "Engin nýrri útgáfa fannst. Þú ert nú þegar\rmeð nýjustu útgáfu þessa forrits.",
        "Skráin með upplýsingum um uppfærsluna fannst ekki á vef framleiðanda.",
        "Ekki næst í þjóninn %s.\r\rAthugaðu nettenginguna og\rreyndu að uppfæra aftur "
        "síðar.",
        "Uppfærslunni er ekki lokið.\rViltu hætta við uppfærsluna?",
        "Skráin %s fannst ekki eða er óaðgengileg.\r\rSleppa þessari skrá og halda "
        "uppfærslunni áfram?",
        "Aðgangur að fjarskránni \"%s\" er varinn með lykilorði.\n\nSláðu inn notandanafn og "
        "lykilorð (sem þú fékkst við skráningu) til að halda uppfærslunni áfram.",
        "Sambandið við þjóninn rofnaði.\r\rKomdu sambandinu á aftur og\rreyndu að uppfæra "
        "aftur síðar.",
    },
};

// The safeguard notes, in the order of SafeguardText.
const char* const kSafeguardTable[kSafeguardLanguageCount][kSafeguardTextCount] = {
    {
        // English
        "Notice",
        "The upgrade could not be completed: ",
        "The previous program and data have been restored.",
        "The restore is not finished yet; it will be completed automatically the next time the "
        "upgrade program runs.",
        "The backup file is kept at: ",
        "The last upgrade was interrupted, and the previous program could not be restored: ",
        "\r\rPlease do not use the bill software for now; close other programs and run the "
        "upgrade program again to retry the restore.",
    },
    {
        // Chinese Simplified
        "提示",
        "升级未能完成：",
        "原有程序和数据已经恢复。",
        "恢复尚未完成，下次运行升级程序时将自动完成恢复。",
        "备份文件保存在：",
        "上次升级中断，原有程序的恢复未能完成：",
        "\r\r请先不要使用票据软件；关闭其他程序后重新运行升级程序，将再次尝试恢复。",
    },
    {
        // Chinese Traditional
        "提示",
        "升級未能完成：",
        "原有程式和資料已經恢復。",
        "恢復尚未完成，下次執行升級程式時將自動完成恢復。",
        "備份檔案儲存在：",
        "上次升級中斷，原有程式的恢復未能完成：",
        "\r\r請先不要使用票據軟體；關閉其他程式後重新執行升級程式，將再次嘗試恢復。",
    },
};

}  // namespace ts::updater
