#pragma once

// What /proc/<pid>/cmdline shows (ps, top, every user of the machine) is the process's own argument
// memory. A secret given on the command line is overwritten there as soon as it has been read; every
// later reader of the arguments (QCoreApplication::arguments() too) sees the wiped text.
namespace ArgumentWipe {

// Overwrites the whole argument.
void Wipe(char* argument);
// Overwrites, in every value of the long option (as "--name VALUE" or "--name=VALUE"), what follows the
// first `keepThrough` character (the whole value when there is none). Returns how many values were
// wiped.
int WipeOptionValues(int argc, char** argv, const char* longOption, char keepThrough);

} // namespace ArgumentWipe
