// The settings file as the favourites read it: the INI line editor's sections and keys, the favourites'
// list, its sorting and look-ups.
#include "discovery/Favourites.h"

#include "fuzz/FuzzSupport.h"
#include "settings/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The list's sorts are quadratic by design; a file of a few dozen lines takes every path, and longer
    // inputs would only slow the run (-1: not kept in the corpus).
    if (size > 256)
        return -1;
    const QString path = Fuzz::WriteScratchFile("vidora.ini", Fuzz::Bytes(data, size));
    IniFile ini;
    if (ini.load(path)) {
        const QStringList lines = ini.sectionLines(Favourites::Section);
        for (const QString& line : lines)
            Fuzz::Keep(IniFile::KeyOf(line));
        // Edits in memory only: the scratch file is the next input's.
        Fuzz::Keep(ini.setValue(Favourites::Section, QStringLiteral("127.0.0.2"), QStringLiteral("name")));
        if (!lines.isEmpty())
            Fuzz::Keep(ini.removeKey(Favourites::Section, IniFile::KeyOf(lines.first())));
    }
    Favourites favourites(path);
    if (!favourites.load())
        return 0;
    Fuzz::Keep(favourites.displayTexts(true));
    Fuzz::Keep(favourites.displayTexts(false));
    if (!favourites.entries().isEmpty())
        Fuzz::Keep(favourites.findByAddress(favourites.entries().last().address));
    favourites.sortBy(Favourites::SortKey::Address, true);
    favourites.sortBy(Favourites::SortKey::Address, false);
    favourites.sortBy(Favourites::SortKey::Name, false);
    Fuzz::Keep(favourites.lines());
    return 0;
}
