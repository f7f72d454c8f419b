/*
 * Overwrites secret text in place in the process's own argument strings: either a whole argument,
 * or the values of a named long option.
 */
#include "platform/ArgumentWipe.h"

#include "platform/SecretMemory.h"

#include <cstring>

namespace ArgumentWipe {

namespace {

void WipeAfter(char* value, char keepThrough)
{
    // Keeps everything through the first keepThrough character. For "user:secret" with ':', only
    // "secret" is overwritten. With no such character the whole value is overwritten.
    char* from = std::strchr(value, keepThrough);
    from = from ? from + 1 : value;
    SecretMemory::WipeBytes(from, std::strlen(from));
}

} // namespace

void Wipe(char* argument)
{
    if (argument)
        SecretMemory::WipeBytes(argument, std::strlen(argument));
}

int WipeOptionValues(int argc, char** argv, const char* longOption, char keepThrough)
{
    const size_t length = std::strlen(longOption);
    int wiped = 0;
    for (int i = 1; i < argc && argv[i]; ++i) {
        char* argument = argv[i];
        // "--" ends the options: what follows is no option's value.
        if (std::strcmp(argument, "--") == 0)
            break;
        if (std::strncmp(argument, longOption, length) != 0)
            continue;
        // Only the exact option name followed by '=' or by the end matches, so a longer option
        // that shares the prefix is left alone.
        if (argument[length] == '=') {
            WipeAfter(argument + length + 1, keepThrough);
            ++wiped;
        } else if (argument[length] == '\0' && i + 1 < argc && argv[i + 1]) {
            // The separate value is consumed so it is not examined again as an option.
            WipeAfter(argv[++i], keepThrough);
            ++wiped;
        }
    }
    return wiped;
}

} // namespace ArgumentWipe
