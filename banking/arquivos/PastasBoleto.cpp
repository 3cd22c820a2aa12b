/*
 * Derives a Config.ini section from a bank account or a legacy company and keeps two folder paths
 * under it. The section text is the only link between GravaPastas and the functions that read, so
 * writer and reader must build it from the same bank name and account. PastaVerificada adds the
 * checks on top of the plain read in Pasta.
 */
#include "PastasBoleto.h"
#include "core/IniFile.h"
#include "core/Local.h"

#include <QDir>

namespace PastasBoleto {

QString SecaoConta(const QString& nmBanco, const QString& cdConta) {
    return QStringLiteral("BOLETO (") + nmBanco.trimmed() + QStringLiteral(" | ") +
           cdConta.trimmed() + QStringLiteral(")");
}

QString SecaoLegado(int idParametrosEmpresa) {
    return QStringLiteral("BOLETO VLX BRADESCO (") + QString::number(idParametrosEmpresa) +
           QStringLiteral(")");
}

QString Pasta(const IniFile& ini, const QString& secao, Tipo tipo) {
    return ini.ReadString(secao, tipo == Tipo::Remessa ? ChaveRemessa : ChaveRetorno);
}

void GravaPastas(IniFile& ini, const QString& secao, const QString& remessa,
                 const QString& retorno) {
    ini.WriteString(secao, ChaveRemessa, remessa);
    ini.WriteString(secao, ChaveRetorno, retorno);
}

QString PastaVerificada(const IniFile& ini, const QString& secao, Tipo tipo) {
    const QString caminho = QStringLiteral("Clique no menu 'Financeiro - Boletos - Parâmetros "
                                           "Geração Arquivo'  e Depois Escolha o Banco Bradesco");
    // Trimmed first, so a setting made only of blanks counts as not configured.
    const QString pasta = Pasta(ini, secao, tipo).trimmed();
    if (pasta.isEmpty()) {
        Local->MSG_OK(
                QStringLiteral(
                        "Configure a pasta onde devem ser gerados os arquivos de Remessa.\n") +
                        caminho,
                true);
        return {};
    }
    // The empty test has to come before this one: QDir takes an empty path as the current
    // directory, which exists.
    if (!QDir(pasta).exists()) {
        Local->MSG_OK(
                QStringLiteral(
                        "A pasta configurada para geração dos arquivos de Remessa é inválida.\n") +
                        caminho,
                true);
        return {};
    }
    return pasta;
}

} // namespace PastasBoleto
