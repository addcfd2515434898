// Splitting a command line into its tokens, the way a plug-in's command line
// is turned into an argument vector. No shell is involved: quotes only group
// blanks into a token, nothing else is interpreted.
#pragma once

#include <QString>

namespace ondi {

// Reads one token of ligne from position (an index into ligne): skips
// characters 1 to 32 and pairs of double quotes, then takes characters above
// 32, where a double-quoted stretch may hold blanks and loses its quotes. A
// NUL character ends the line. Returns the position after the token.
qsizetype LireParametreLigne(const QString &ligne, qsizetype position, QString &jeton);

// Token n of the line (0 is the program), empty when there are fewer.
QString ParametreLigne(const QString &ligne, int n);
// The number of tokens after the program.
int NombreParametresLigne(const QString &ligne);

// True for "%" followed by a number above 0, such as "%1".
bool EstMarqueurParametre(const QString &texte);

} // namespace ondi
