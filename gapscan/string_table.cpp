/*
 * Keeps Gapscan's user texts in a constant table and finds them by number and language, and turns
 * language codes into languages and back. Text searches the table for the row and then uses the
 * Language value as an index into it, so the enum's order and the order of the texts in a row must
 * agree. The two code functions read a second table in opposite directions, matching on its fields
 * rather than on position. Both tables are constexpr, so no set-up call is needed and nothing
 * changes between calls. The returned views point at string literals, which last as long as the
 * program.
 */
#include "string_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace gapscan {
namespace {

// One text in all its translations. The array has exactly six places, so another language needs a
// wider array and one more text in every row. A row with too few texts would still compile, with
// null pointers in the remaining places, and Text must not build a view from a null pointer.
struct Entry {
  // The key that Text compares. It has to match the constant in namespace text that callers pass,
  // and it must be unique, because the search stops at the first match. Rows may stand in any
  // order and numbers may have gaps, as between 11 and 100.
  int number;
  // In the order of Language: German, English, French, Italian, Dutch, Spanish.
  std::array<const char*, 6> texts;
};

// clang-format off
constexpr Entry kEntries[] = {
  {1, {"Suchoptionen", "Search Options", "Options de recherche", "Opzioni di ricerca",
       "Zoekopties", "Opciones de búsqueda"}},
  {2, {"Freiraum-Byte", "Free-Space Byte", "Octet d'espace libre", "Byte di spazio libero",
       "Vrije-ruimtebyte", "Byte de espacio libre"}},
  {3, {"Benötigte Bytes", "Needed Bytes", "Octets nécessaires", "Byte necessari",
       "Benodigde bytes", "Bytes necesarios"}},
  {4, {"Ab dem Anfang des ROMs suchen", "Search from the beginning of the ROM",
       "Rechercher depuis le début de la ROM", "Cerca dall'inizio della ROM",
       "Zoeken vanaf het begin van de ROM", "Buscar desde el principio de la ROM"}},
  {5, {"Ab Offset suchen", "Search from offset", "Rechercher à partir de l'offset",
       "Cerca a partire dall'offset", "Zoeken vanaf offset", "Buscar desde el offset"}},
  {6, {"Suchen", "Search", "Rechercher", "Cerca", "Zoeken", "Buscar"}},
  {7, {"Weitersuchen", "Find next", "Suivant", "Trova successivo", "Volgende zoeken",
       "Buscar siguiente"}},
  {8, {"Kopieren", "Copy", "Copier", "Copia", "Kopiëren", "Copiar"}},
  {9, {"- HINWEIS: Alle Offsets sind hexadezimal -", "- NOTE: All offsets are in hexadecimal -",
       "- REMARQUE : tous les offsets sont en hexadécimal -",
       "- NOTA: tutti gli offset sono in esadecimale -",
       "- LET OP: alle offsets zijn hexadecimaal -",
       "- NOTA: todos los offsets están en hexadecimal -"}},
  {10, {"Keines", "None", "Aucune", "Nessuna", "Geen", "Ninguna"}},
  {11, {"Suchintervall", "Search Interval", "Intervalle de recherche", "Intervallo di ricerca",
        "Zoekinterval", "Intervalo de búsqueda"}},

  {100, {"&Datei", "&File", "&Fichier", "&File", "&Bestand", "&Archivo"}},
  {101, {"ROM öffnen...", "Open ROM...", "Ouvrir une ROM...", "Apri ROM...", "ROM openen...",
         "Abrir ROM..."}},
  {102, {"Beenden", "Exit", "Quitter", "Esci", "Afsluiten", "Salir"}},
  {103, {"&Bearbeiten", "&Edit", "&Édition", "&Modifica", "Be&werken", "&Edición"}},
  {104, {"Suchen", "Search", "Rechercher", "Cerca", "Zoeken", "Buscar"}},
  {105, {"Weitersuchen", "Find next", "Rechercher le suivant", "Trova successivo",
         "Volgende zoeken", "Buscar siguiente"}},
  {106, {"Kopieren", "Copy", "Copier", "Copia", "Kopiëren", "Copiar"}},
  {107, {"&Hilfe", "&Help", "&Aide", "&Aiuto", "&Help", "A&yuda"}},
  {108, {"Liesmich", "Readme", "Lisez-moi", "Leggimi", "Leesmij", "Léame"}},
  {109, {"Über", "About", "À propos", "Informazioni", "Over", "Acerca de"}},

  {1000, {"Nicht genügend freier Speicher gefunden.", "Not enough free space found.",
          "Pas assez d'espace libre trouvé.", "Non è stato trovato abbastanza spazio libero.",
          "Niet genoeg vrije ruimte gevonden.", "No se encontró suficiente espacio libre."}},
  {1001, {"Keine weiteren Treffer gefunden.", "No more recurrences found.",
          "Aucune autre occurrence trouvée.", "Nessun'altra occorrenza trovata.",
          "Geen verdere resultaten gevonden.", "No se encontraron más coincidencias."}},
  {1002, {"ROM öffnen...", "Opening ROM...", "Ouverture de la ROM...", "Apertura della ROM...",
          "ROM openen...", "Abriendo ROM..."}},
  {1003, {"GameBoy-Advance-ROMs (*.gba, *.agb, *.bin)",
          "GameBoy Advance ROMs (*.gba, *.agb, *.bin)",
          "ROM GameBoy Advance (*.gba, *.agb, *.bin)",
          "ROM GameBoy Advance (*.gba, *.agb, *.bin)",
          "GameBoy Advance-ROM's (*.gba, *.agb, *.bin)",
          "ROM de GameBoy Advance (*.gba, *.agb, *.bin)"}},
  {1004, {"Das ROM „%1“ wurde nicht gefunden. Es wurde womöglich verschoben, umbenannt oder "
          "gelöscht.",
          "The ROM \"%1\" could not be found. It may have been moved, renamed or deleted.",
          "La ROM « %1 » est introuvable. Elle a peut-être été déplacée, renommée ou supprimée.",
          "Impossibile trovare la ROM \"%1\". Potrebbe essere stata spostata, rinominata o "
          "eliminata.",
          "De ROM \"%1\" is niet gevonden. Mogelijk is hij verplaatst, hernoemd of verwijderd.",
          "No se encuentra la ROM «%1». Puede que se haya movido, renombrado o eliminado."}},
  {1005, {"Sie haben keine Berechtigung, das ROM „%1“ zu lesen.",
          "You do not have permission to read the ROM \"%1\".",
          "Vous n'avez pas l'autorisation de lire la ROM « %1 ».",
          "Non si dispone dell'autorizzazione per leggere la ROM \"%1\".",
          "U hebt geen toestemming om de ROM \"%1\" te lezen.",
          "No tiene permiso para leer la ROM «%1»."}},
  {1006, {"„%1“ ist keine Datei und kann nicht als ROM gelesen werden.",
          "\"%1\" is not a file and cannot be read as a ROM.",
          "« %1 » n'est pas un fichier et ne peut pas être lu comme une ROM.",
          "\"%1\" non è un file e non può essere letto come ROM.",
          "\"%1\" is geen bestand en kan niet als ROM worden gelezen.",
          "«%1» no es un archivo y no se puede leer como ROM."}},
  {1007, {"Das ROM „%1“ ist zu groß, um in den Speicher gelesen zu werden.",
          "The ROM \"%1\" is too large to be read into memory.",
          "La ROM « %1 » est trop volumineuse pour être chargée en mémoire.",
          "La ROM \"%1\" è troppo grande per essere caricata in memoria.",
          "De ROM \"%1\" is te groot om in het geheugen te laden.",
          "La ROM «%1» es demasiado grande para cargarla en memoria."}},
  {1008, {"Das ROM „%1“ konnte nicht gelesen werden.",
          "The ROM \"%1\" could not be read.",
          "Impossible de lire la ROM « %1 ».",
          "Impossibile leggere la ROM \"%1\".",
          "De ROM \"%1\" kan niet worden gelezen.",
          "No se pudo leer la ROM «%1»."}},
  {1009, {"Die Datei „%1“ ist zu kurz für ein GameBoy-Advance-ROM: Sie endet vor dem Spielcode "
          "an Offset AC.",
          "The file \"%1\" is too short to be a GameBoy Advance ROM: it ends before the game "
          "code at offset AC.",
          "Le fichier « %1 » est trop court pour être une ROM GameBoy Advance : il se termine "
          "avant le code du jeu à l'offset AC.",
          "Il file \"%1\" è troppo corto per essere una ROM GameBoy Advance: termina prima del "
          "codice del gioco all'offset AC.",
          "Het bestand \"%1\" is te kort voor een GameBoy Advance-ROM: het eindigt vóór de "
          "spelcode op offset AC.",
          "El archivo «%1» es demasiado corto para ser una ROM de GameBoy Advance: termina antes "
          "del código del juego en el offset AC."}},
  {1010, {"Die Datei Readme.txt wurde im Programmordner nicht gefunden:\n%1",
          "The file Readme.txt was not found in the program's folder:\n%1",
          "Le fichier Readme.txt est introuvable dans le dossier du programme :\n%1",
          "Il file Readme.txt non è stato trovato nella cartella del programma:\n%1",
          "Het bestand Readme.txt is niet gevonden in de programmamap:\n%1",
          "No se encontró el archivo Readme.txt en la carpeta del programa:\n%1"}},
  {1011, {"Es konnte kein Programm zum Anzeigen von Readme.txt gestartet werden:\n%1",
          "No program could be started to show Readme.txt:\n%1",
          "Aucun programme n'a pu être lancé pour afficher Readme.txt :\n%1",
          "Impossibile avviare un programma per visualizzare Readme.txt:\n%1",
          "Er kon geen programma worden gestart om Readme.txt te tonen:\n%1",
          "No se pudo iniciar ningún programa para mostrar Readme.txt:\n%1"}},

  {2000, {"Über", "About", "À propos", "Informazioni", "Over", "Acerca de"}},
  {2001, {"Version", "Version", "Version", "Versione", "Versie", "Versión"}},
  {2002, {"Beschreibung:", "Description:", "Description :", "Descrizione:", "Beschrijving:",
          "Descripción:"}},
  {2003, {"Sucht freien Speicher in einem ROM.", "Searches for some free space inside a ROM.",
          "Recherche de l'espace libre dans une ROM.",
          "Cerca dello spazio libero all'interno di una ROM.",
          "Zoekt naar vrije ruimte in een ROM.", "Busca espacio libre dentro de una ROM."}},
};
// clang-format on

}  // namespace

// Scans the rows from the top, then picks the column by language. Text(Language::kFrench, 6) stops
// at the row numbered 6 and takes index 2, "Rechercher". Placeholders such as %1 and the & in menu
// captions come back untouched, so filling them in is the caller's part.
std::string_view Text(Language language, int number) {
  const auto entry = std::find_if(std::begin(kEntries), std::end(kEntries),
                                  [number](const Entry& e) { return e.number == number; });
  // This must come before the row is used, since the end iterator points at no entry. The view
  // returned here has a null data pointer as well as size 0, so a caller should go by its size and
  // not treat data() as a C string.
  if (entry == std::end(kEntries)) return {};
  // Language has no explicit values, so kGerman is 0 and kSpanish is 5, which are the bounds of
  // the array. The index is not checked, so a number cast to Language from elsewhere must already
  // be in that range. The view's size counts UTF-8 bytes, not letters: "Kopiëren" has 8 letters
  // but 9 bytes.
  return entry->texts[static_cast<std::size_t>(language)];
}

namespace {

// Ties a language to the two spellings under which LanguageFromCode accepts it. LanguageCode uses
// the same rows the other way round, so a code it returns is read back as the same language.
struct KnownLanguage {
  // Must be lower-case and two characters long: the input is lower-cased before the comparison,
  // and the separator is looked for at index 2.
  const char* prefix;
  // Kept as decimal text, so that it can be compared with the input directly and no number has to
  // be parsed.
  const char* windows_number;
  Language language;
};
// Row order does not matter here, unlike the order of the texts in kEntries. A new Language value
// needs its own row, or LanguageCode would answer "en" for it and LanguageFromCode could not
// return it.
constexpr KnownLanguage kKnownLanguages[] = {
    {"de", "1031", Language::kGerman}, {"en", "1033", Language::kEnglish},
    {"fr", "1036", Language::kFrench}, {"it", "1040", Language::kItalian},
    {"nl", "1043", Language::kDutch},  {"es", "3082", Language::kSpanish},
};

}  // namespace

// Returns the row's prefix, so the result has no region or encoding part: a language read from
// "de_AT.UTF-8" comes back as "de".
std::string_view LanguageCode(Language language) {
  for (const KnownLanguage& known : kKnownLanguages) {
    if (known.language == language) return known.prefix;
  }
  // Reached when no row has the language; English is also what LanguageFromCode falls back to.
  return "en";
}

// Lower-cases the code and takes the first row that matches by number or by prefix. "ES-es"
// becomes "es-es", which starts with "es" and has '-' at index 2, so it gives Spanish; "3082"
// gives Spanish through the number. Matching ignores case, but surrounding spaces are not removed.
Language LanguageFromCode(std::string_view code) {
  std::string lower;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and a byte above 0x7F is negative where char is signed.
  for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const KnownLanguage& known : kKnownLanguages) {
    // The number has to match as a whole: "1031" is German, while "1034" or "01031" equals no row
    // and ends as English.
    if (lower == known.windows_number) return known.language;
    // "de", "de_AT", "de-CH.UTF-8", but not "den"
    if (lower.starts_with(known.prefix) &&
        (lower.size() == 2 || lower[2] == '_' || lower[2] == '-' || lower[2] == '.')) {
      // Index 2 exists whenever it was read: starts_with has ensured two characters, and the size
      // test has already dealt with exactly two.
      return known.language;
    }
  }
  // Also the answer for an empty code, for the locale name "C" and for languages without a row,
  // such as "pt_BR". Callers cannot tell this fallback from a real "en".
  return Language::kEnglish;
}

}  // namespace gapscan
