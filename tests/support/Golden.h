#pragma once
// Files that leave the system (tax, bank and report files) compared byte for
// byte with a reference under tests/data/<pasta> of the source tree.
// IVELO_UPDATE_GOLDEN=1 writes the reference instead; a missing reference
// fails with the command that writes it.
#include <QByteArray>
#include <QString>

void ComparaGolden(const QString& pasta, const QString& nome, const QByteArray& obtido);
