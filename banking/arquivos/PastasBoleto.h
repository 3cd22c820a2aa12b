#pragma once
// The folders of a bank account's remittance and return files, kept per
// workstation in Config.ini, one section per account. The parameters form
// writes them; the file processing reads them through PastaVerificada.
#include <QString>

class IniFile;

namespace PastasBoleto {

enum class Tipo { Remessa, Retorno };

inline const QString ChaveRemessa = QStringLiteral("Pasta dos Arquivos de Remessa");
inline const QString ChaveRetorno = QStringLiteral("Pasta dos Arquivos de Retorno");

// "BOLETO (" + bank name + " | " + account + ")", both trimmed.
QString SecaoConta(const QString& nmBanco, const QString& cdConta);
// The legacy single-bank section of one company.
QString SecaoLegado(int idParametrosEmpresa);

QString Pasta(const IniFile& ini, const QString& secao, Tipo tipo);
void GravaPastas(IniFile& ini, const QString& secao, const QString& remessa,
                 const QString& retorno);

// The folder of the section, or empty after telling the user (error icon)
// that it is not configured or does not exist.
QString PastaVerificada(const IniFile& ini, const QString& secao, Tipo tipo);

} // namespace PastasBoleto
