/*
 * Supplies the steps of an export: a suggested name, the question where to save, a private folder
 * for the download, and the copy into the user's ZIP. CopiaArquivos does the central work and
 * takes the naming rule as a function, a role both NomeArquivoCupom and NomeArquivoNFe fit.
 * Refused archives and folder failures are thrown, while a cancelled dialog or a refused name
 * comes back as an empty optional.
 */
#include "ArquivosXML.h"
#include "core/DialogSeam.h"
#include "core/Local.h"
#include "platform/os/PrivateFiles.h"

#include <QDir>
#include <QRegularExpression>

namespace monitor {

QString NomeExportacao(Tipo tipo, const QString& nmLoja, const QString& dtIni,
                       const QString& dtFim) {
    QString umDia, periodo;
    switch (tipo) {
    case Tipo::Cupom:
        umDia = QStringLiteral(" Cupons Fiscais do dia ");
        periodo = QStringLiteral(" Cupons Fiscais de ");
        break;
    case Tipo::NFCe:
        umDia = QStringLiteral(" NFCe do dia ");
        periodo = QStringLiteral(" NFCe de ");
        break;
    case Tipo::NFeSaida:
        umDia = QStringLiteral(" NFe(Saída) do dia ");
        periodo = QStringLiteral(" NFe(Saída) de ");
        break;
    case Tipo::NFeEntrada:
        umDia = QStringLiteral(" NFe(Entrada) do dia ");
        periodo = QStringLiteral(" NFe(Entrada) de ");
        break;
    }
    const auto data = [](QString d) { return d.replace(QLatin1Char('/'), QLatin1Char('.')); };
    // The store name becomes part of a file name: no folder separators.
    QString loja = nmLoja.trimmed();
    loja.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    // The dates are compared as text, so the one-day wording needs both written in the same
    // format.
    if (dtIni == dtFim) return loja + umDia + data(dtIni);
    return loja + periodo + data(dtIni) + QStringLiteral(" a ") + data(dtFim);
}

std::optional<QString> NomeArquivoCupom(const QString& entrada) {
    static const QRegularExpression nome(QStringLiteral("^(ADC|AD)([0-9]{44})\\.xml$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = nome.match(entrada);
    if (!m.hasMatch()) return std::nullopt;
    // The pattern ignores case, so this comparison must too: "adc" has to count as a cancellation,
    // or it would be saved as "-env.xml".
    const bool cancelamento = m.captured(1).compare(QLatin1String("ADC"), Qt::CaseInsensitive) == 0;
    return m.captured(2) +
           (cancelamento ? QStringLiteral("-canc.xml") : QStringLiteral("-env.xml"));
}

std::optional<QString> NomeArquivoNFe(const QString& entrada) {
    if (!zipfile::isSafeEntryName(entrada)) return std::nullopt;
    return entrada;
}

int CopiaArquivos(const QString& arquivo, zipfile::Writer& destino, QSet<QString>& nomes,
                  const std::function<std::optional<QString>(const QString&)>& nome) {
    zipfile::Reader r(arquivo);
    QList<QPair<QString, QString>> copias;
    for (const zipfile::Entry& e : r.entries()) {
        if (e.isSymlink || !zipfile::isSafeEntryName(e.name))
            throw zipfile::ZipError(
                    QStringLiteral("Nome de entrada inválido no arquivo compactado: %1")
                            .arg(e.name));
        // Folder entries are skipped before nome is asked, since NomeArquivoCupom would refuse
        // them and with them the whole archive.
        if (e.isDir) continue;
        const std::optional<QString> novo = nome(e.name);
        // The new name is checked as well as the original, because nome may be any function the
        // caller passes.
        if (!novo || !zipfile::isSafeEntryName(*novo))
            throw zipfile::ZipError(
                    QStringLiteral("Nome de entrada inválido no arquivo compactado: %1")
                            .arg(e.name));
        copias.append({e.name, *novo});
    }
    int n = 0;
    for (const auto& [origem, novo] : copias) {
        // The set belongs to the caller and can span several archives. The first file with a name
        // wins; an archive whose names are all present adds nothing and returns 0.
        if (nomes.contains(novo)) continue;
        destino.addData(novo, r.read(origem));
        nomes.insert(novo);
        ++n;
    }
    return n;
}

QString ComExtensaoZip(const QString& arquivo) {
    // "notas.ZIP" is kept, while "notas.txt" becomes "notas.txt.zip".
    if (arquivo.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) return arquivo;
    return arquivo + QStringLiteral(".zip");
}

std::optional<QString> PerguntaArquivoZip(const QString& sugestao) {
    InputRequest r;
    r.kind = InputKind::SaveFile;
    r.title = QStringLiteral("Salvar como");
    r.filter = QStringLiteral("WinRAR ZIP archive (*.zip)");
    r.initial = sugestao + QStringLiteral(".zip");
    const std::optional<QString> f = DialogSeam::input(r);
    // A blank name counts as a cancel; otherwise it would turn into a file called just ".zip".
    if (!f || f->trimmed().isEmpty()) return std::nullopt;
    return ComExtensaoZip(*f);
}

std::unique_ptr<QTemporaryDir> PastaTemporariaPrivada() {
    const QString base =
            Local->PastaTemporaria.isEmpty() ? QDir::tempPath() : Local->PastaTemporaria;
    if (!os::makePrivatePath(base))
        throw ivelo::Exception(
                QStringLiteral("Não foi possível criar a pasta temporária %1.").arg(base));
    // QTemporaryDir creates a new folder readable only by its owner.
    auto dir = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("xml-XXXXXX")));
    // QTemporaryDir reports a failed creation only through isValid(), so without this test the
    // caller would get a folder that does not exist.
    if (!dir->isValid())
        throw ivelo::Exception(
                QStringLiteral("Não foi possível criar a pasta temporária em %1.").arg(base));
    return dir;
}

// Checks the shape only; the key's check digit is not calculated.
bool ChaveValida(const QString& chave) {
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{44}$"));
    return digitos.match(chave).hasMatch();
}

} // namespace monitor
