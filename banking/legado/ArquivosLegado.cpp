#include "ArquivosLegado.h"
#include "banking/arquivos/ArquivosBoleto.h"
#include "banking/arquivos/RemessaCnab400.h"
#include "banking/arquivos/RetornoCnab.h"
#include "banking/boleto/uBoleto.h"
#include "platform/db/Currency.h"
#include "platform/db/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ArquivosLegado {

namespace {

constexpr int FormaBoleto = 117;

QVariant parametro(db::Connection& c, int empresa, const QString& nome, const QString& coluna) {
    db::Params p;
    p.ParamByName(QStringLiteral("e")).Value = empresa;
    p.ParamByName(QStringLiteral("n")).Value = nome;
    return c.scalar(QStringLiteral("SELECT %1 FROM tbgParametro WHERE idParametroEmpresa = :e AND "
                                   "nmParametro = :n")
                            .arg(coluna),
                    p);
}

Currency deCentavos(qint64 c) { return Currency::fromRaw(c * (Currency::Scale / 100)); }

// A company's pending registrations, three kinds of instalment alike: each
// kind with its count of overdue instalments and its own order.
QString selecao(const QString& dono, const QString& contagem) {
    return QStringLiteral(
                   "SELECT BA.idBoletoArquivoRemessa, BA.idBoleto, BA.cdMovimento, BA.dtMovimento, "
                   "BA.idUsuarioMovimento, B.nnNossoNumero, "
                   "B.dsNossoNumero, B.nnDocumento, B.dtVencimento, B.vlDocumento, B.dtEmissao, "
                   "B.flSacadoPessoaFisica, B.cdCPFSacado, B.nmSacado, "
                   "B.nmEnderecoSacado, B.nnEnderecoSacado, B.nmBairroSacado, B.nmCidadeSacado, "
                   "B.cdUFSacado, B.cdCEPSacado, "
                   "ROW_NUMBER() OVER (PARTITION BY F.%1 ORDER BY B.dtDocumento, B.idBoleto) AS "
                   "nnOrdem "
                   "FROM braBoleto B "
                   "INNER JOIN braBoletoArquivoRemessa BA ON BA.idBoleto = B.idBoleto "
                   "INNER JOIN vwFatura F ON F.idFatura = B.idFatura "
                   "INNER JOIN vwLoja L ON L.idLoja = B.idLoja "
                   "LEFT JOIN %2 C ON C.%1 = F.%1 "
                   "WHERE F.%1 IS NOT NULL AND BA.cdMovimento = '01' AND BA.idArquivoRemessa IS "
                   "NULL AND F.vlPago IS NULL "
                   "AND COALESCE(C.qtdVencidas, 0) <= :maximo AND L.idParametrosEmpresa = :empresa")
            .arg(dono, contagem);
}

} // namespace

Parametros LeParametros(db::Connection& c, int empresa) {
    Parametros p;
    const QString prefixo = QStringLiteral("BOLETO VLX BRADESCO - ");
    p.qtdMaximaAtraso =
            parametro(c, empresa, prefixo + QStringLiteral("Qtd. Maxima parcelas em atraso"),
                      QStringLiteral("vlInteger"))
                    .toInt();
    const QVariant codigo = parametro(c, empresa, prefixo + QStringLiteral("Cód. Empresa"),
                                      QStringLiteral("vlReal"));
    // Up to 20 digits: read as written, never through a floating number of 16 digits.
    if (codigo.typeId() == QMetaType::Double)
        p.cdEmpresa = QString::number(codigo.toDouble(), 'f', 0);
    else if (!codigo.isNull())
        p.cdEmpresa = codigo.toString().section(QLatin1Char('.'), 0, 0).trimmed();
    p.nmCedente =
            parametro(c, empresa, prefixo + QStringLiteral("Cedente"), QStringLiteral("vlTexto"))
                    .toString();
    p.cdAgencia = parametro(c, empresa, prefixo + QStringLiteral("Cód. Agência"),
                            QStringLiteral("vlTexto"))
                          .toString()
                          .trimmed();
    p.cdConta = parametro(c, empresa, prefixo + QStringLiteral("Conta do Cedente"),
                          QStringLiteral("vlTexto"))
                        .toString()
                        .trimmed();
    p.cdCarteira =
            parametro(c, empresa, prefixo + QStringLiteral("Carteira"), QStringLiteral("vlTexto"))
                    .toString()
                    .trimmed();
    p.especie = parametro(c, empresa, prefixo + QStringLiteral("Espécie Doc."),
                          QStringLiteral("vlTexto"))
                        .toString();
    return p;
}

QString CodigoEspecie(const QString& abreviacao) {
    static const QList<std::pair<QString, QString>> codigos{
            {QStringLiteral("DM"), QStringLiteral("01")},
            {QStringLiteral("NP"), QStringLiteral("02")},
            {QStringLiteral("NS"), QStringLiteral("03")},
            {QStringLiteral("CS"), QStringLiteral("04")},
            {QStringLiteral("REC"), QStringLiteral("05")},
            {QStringLiteral("LC"), QStringLiteral("10")},
            {QStringLiteral("ND"), QStringLiteral("11")},
            {QStringLiteral("DS"), QStringLiteral("12")},
            {QStringLiteral("OU"), QStringLiteral("99")}};
    const QString a = abreviacao.trimmed();
    for (const auto& [sigla, codigo] : codigos)
        if (a == sigla) return codigo;
    return QStringLiteral("01");
}

QString NomeArquivo(const QDate& hoje, int arquivosDoDia) {
    return QStringLiteral("CB") + hoje.toString(QStringLiteral("ddMM")) +
           QStringLiteral("%1").arg(arquivosDoDia + 1, 2, 10, QLatin1Char('0')) +
           QStringLiteral(".rem");
}

Remessa GeraRemessa(db::Connection& c, int empresa, int limitePorTitulo, const QString& pasta,
                    const QDateTime& agora, int idUsuario, const Progresso& progresso) {
    const Parametros par = LeParametros(c, empresa);
    db::TransactionGuard tx(c);
    db::Params dia;
    dia.ParamByName(QStringLiteral("ini")).Value = agora.date().startOfDay();
    dia.ParamByName(QStringLiteral("fim")).Value = agora.date().addDays(1).startOfDay();
    const int doDia = c.scalar(QStringLiteral("SELECT COUNT(*) FROM braArquivoRemessa WHERE "
                                              "dtGeracao >= :ini AND dtGeracao < :fim"),
                               dia)
                              .toInt();
    const QString nome = NomeArquivo(agora.date(), doDia);

    db::StoredProc arquivo(&c, QStringLiteral("SPIbraArquivoRemessa"));
    arquivo.ParamByName(QStringLiteral("@idArquivoRemessa")).Direction =
            db::ParamDirection::InputOutput;
    arquivo.ParamByName(QStringLiteral("@nnArquivoRemessa")).Direction =
            db::ParamDirection::InputOutput;
    arquivo.ParamByName(QStringLiteral("@nmArquivo")).Value = nome;
    arquivo.ParamByName(QStringLiteral("@dtGeracao")).Value = agora;
    arquivo.ParamByName(QStringLiteral("@idUsuarioGeracao")).Value = idUsuario;
    arquivo.ParamByName(QStringLiteral("@idParametroEmpresa")).Value = empresa;
    arquivo.ExecProc();
    const qint64 idArquivo =
            arquivo.ParamByName(QStringLiteral("@idArquivoRemessa")).Value.toLongLong();
    const qint64 numero =
            arquivo.ParamByName(QStringLiteral("@nnArquivoRemessa")).Value.toLongLong();

    db::Query q(&c);
    q.SQL.setText(QStringLiteral("SELECT X.* FROM (") +
                  selecao(QStringLiteral("idDuplicata"),
                          QStringLiteral("vwFaturaPagaVencida_Duplicata")) +
                  QStringLiteral(" UNION ALL ") +
                  selecao(QStringLiteral("idVenda"), QStringLiteral("vwFaturaPagaVencida_Venda")) +
                  QStringLiteral(" UNION ALL ") +
                  selecao(QStringLiteral("idMovimentoFinanceiro"),
                          QStringLiteral("vwFaturaPagaVencida_Lancamento")) +
                  QStringLiteral(") X WHERE X.nnOrdem <= :limite ORDER BY X.dtMovimento, "
                                 "X.nnNossoNumero, X.idBoletoArquivoRemessa"));
    q.ParamByName(QStringLiteral("maximo")).Value = par.qtdMaximaAtraso;
    q.ParamByName(QStringLiteral("empresa")).Value = empresa;
    q.ParamByName(QStringLiteral("limite")).Value = limitePorTitulo;
    q.Open();

    QList<RemessaCnab400::Titulo> titulos;
    struct Registro {
        qint64 id, boleto;
        QString movimento;
        QVariant data, usuario;
    };
    QList<Registro> registros;
    for (q.First(); !q.Eof(); q.Next()) {
        RemessaCnab400::Titulo t;
        auto texto = [&q](const char* campo) {
            return q.FieldByName(QLatin1String(campo)).AsString();
        };
        t.idBoletoArquivoRemessa =
                q.FieldByName(QStringLiteral("idBoletoArquivoRemessa")).AsLargeInt();
        t.idBoleto = q.FieldByName(QStringLiteral("idBoleto")).AsLargeInt();
        t.cdMovimento = texto("cdMovimento").trimmed();
        t.nnNossoNumero = texto("nnNossoNumero").trimmed();
        t.dsNossoNumero = texto("dsNossoNumero").trimmed();
        t.nnDocumento = texto("nnDocumento").trimmed();
        t.dtVencimento = q.FieldByName(QStringLiteral("dtVencimento")).AsDate();
        t.vlDocumentoCentavos =
                q.FieldByName(QStringLiteral("vlDocumento")).AsCurrency().roundedToCents().raw() /
                (Currency::Scale / 100);
        t.dtEmissao = q.FieldByName(QStringLiteral("dtEmissao")).AsDate();
        t.flSacadoPessoaFisica =
                q.FieldByName(QStringLiteral("flSacadoPessoaFisica")).AsInteger() == 1;
        t.cdCPFSacado = texto("cdCPFSacado").trimmed();
        t.nmSacado = texto("nmSacado");
        t.nmEnderecoSacado = texto("nmEnderecoSacado");
        t.nnEnderecoSacado = texto("nnEnderecoSacado");
        t.nmBairroSacado = texto("nmBairroSacado");
        t.nmCidadeSacado = texto("nmCidadeSacado");
        t.cdUFSacado = texto("cdUFSacado");
        t.cdCEPSacado = texto("cdCEPSacado").trimmed();
        titulos << t;
        registros << Registro{t.idBoletoArquivoRemessa, t.idBoleto, t.cdMovimento,
                              q.FieldByName(QStringLiteral("dtMovimento")).Value(),
                              q.FieldByName(QStringLiteral("idUsuarioMovimento")).Value()};
    }
    RemessaCnab400::EmpresaLegado e{par.cdEmpresa, par.nmCedente, par.cdCarteira,
                                    par.cdAgencia, par.cdConta,   CodigoEspecie(par.especie)};
    QList<QByteArray> linhas;
    try {
        linhas = RemessaCnab400::RegistrosLegado(e, titulos, agora.date(), numero);
    } catch (const std::invalid_argument& erro) {
        throw ivelo::Exception(QString::fromStdString(erro.what()));
    }

    db::StoredProc anexa(&c, QStringLiteral("SPUbraBoletoArquivoRemessa"));
    for (int i = 0; i < registros.size(); ++i) {
        anexa.ParamByName(QStringLiteral("@idBoletoArquivoRemessa")).Value = registros[i].id;
        anexa.ParamByName(QStringLiteral("@idBoleto")).Value = registros[i].boleto;
        anexa.ParamByName(QStringLiteral("@idArquivoRemessa")).Value = idArquivo;
        anexa.ParamByName(QStringLiteral("@cdMovimento")).Value = registros[i].movimento;
        anexa.ParamByName(QStringLiteral("@dtMovimento")).Value = registros[i].data;
        anexa.ParamByName(QStringLiteral("@idUsuarioMovimento")).Value = registros[i].usuario;
        anexa.ExecProc();
        if (progresso) progresso(i + 1, int(registros.size()));
    }

    const QString caminho = QDir(pasta).filePath(nome);
    if (QFileInfo::exists(caminho))
        throw ivelo::Exception(
                QStringLiteral("O arquivo %1 já existe na pasta de remessa.").arg(caminho));
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(RemessaCnab400::Conteudo(linhas)) < 0 ||
        !f.commit())
        throw ivelo::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                       .arg(caminho, f.errorString()));
    try {
        tx.Commit();
    } catch (...) {
        // The bank must never receive a file the database does not know.
        QFile::remove(caminho);
        throw;
    }
    return {caminho, int(titulos.size())};
}

Retorno ProcessaRetorno(db::Connection& c, int empresa, const QString& caminho,
                        const QDateTime& agora, int idUsuario, const QString& nmLogin,
                        const Progresso& progresso) {
    QFile arquivoLido(caminho);
    if (!arquivoLido.open(QIODevice::ReadOnly))
        throw ivelo::Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                       .arg(caminho, arquivoLido.errorString()));
    const QByteArray bytes = arquivoLido.readAll();
    arquivoLido.close();
    RetornoCnab::Arquivo a;
    try {
        a = RetornoCnab::Le(bytes, uBoleto::BancoBradesco);
    } catch (const std::exception& e) {
        throw ivelo::Exception(QString::fromStdString(e.what()));
    }
    if (a.layout != RetornoCnab::Layout::Cnab400)
        throw ivelo::Exception(QStringLiteral("FORMATO DE RETORNO CNAB NÃO RECONHECIDO!"));

    const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    db::Params lido;
    lido.ParamByName(QStringLiteral("e")).Value = empresa;
    lido.ParamByName(QStringLiteral("h")).Value = hash;
    if (!c.scalar(QStringLiteral("SELECT idArquivoRetorno FROM braArquivoRetorno WHERE "
                                 "idParametroEmpresa = :e AND dsHash = :h"),
                  lido)
                 .isNull()) {
        // Read before (a failed rename, or a copy): it only gets the name that says so.
        QFile::rename(caminho, RetornoCnab::NomeProcessado(caminho, uBoleto::BancoBradesco));
        throw ivelo::Exception(QStringLiteral("Este arquivo de retorno já foi processado."));
    }

    Retorno r;
    QStringList recusadas;
    const QDate hoje = agora.date();
    db::TransactionGuard tx(c);
    db::StoredProc arquivo(&c, QStringLiteral("SPIbraArquivoRetorno"));
    arquivo.ParamByName(QStringLiteral("@idArquivoRetorno")).Direction =
            db::ParamDirection::InputOutput;
    arquivo.ParamByName(QStringLiteral("@nnArquivoRetorno")).Value = 0;
    arquivo.ParamByName(QStringLiteral("@dtGeracao")).Value =
            a.data.isValid() ? QVariant(a.data.startOfDay()) : QVariant(agora);
    arquivo.ParamByName(QStringLiteral("@dtProcessamento")).Value = agora;
    arquivo.ParamByName(QStringLiteral("@idUsuarioProcessa")).Value = idUsuario;
    arquivo.ParamByName(QStringLiteral("@idParametroEmpresa")).Value = empresa;
    arquivo.ParamByName(QStringLiteral("@dsHash")).Value = hash;
    arquivo.ExecProc();
    const QVariant idArquivo = arquivo.ParamByName(QStringLiteral("@idArquivoRetorno")).Value;
    // Posted as the bank-return user of the settings; the operator is kept with the file and the boleto.
    const int usuarioSetting = ArquivosBoleto::UsuarioBaixaRetorno(c);
    const int usuarioBaixa = usuarioSetting > 0 ? usuarioSetting : idUsuario;

    // Only the company's own boletos: a number another company issued is not this file's.
    db::Query boleto(&c);
    boleto.SQL.setText(QStringLiteral("SELECT B.idBoleto, B.idLoja, B.idFatura, B.vlDocumento, "
                                      "B.dtPago AS dtPagoBoleto, F.vlPago, F.flExcluida "
                                      "FROM braBoleto B "
                                      "INNER JOIN vwFatura F ON F.idFatura = B.idFatura "
                                      "INNER JOIN vwLoja L ON L.idLoja = B.idLoja "
                                      "WHERE B.nnNossoNumero = :n AND L.idParametrosEmpresa = :e"));
    db::StoredProc ocorrencia(&c, QStringLiteral("SPIbraBoletoArquivoRetorno"));
    ocorrencia.ParamByName(QStringLiteral("@idBoletoArquivoRetorno")).Direction =
            db::ParamDirection::InputOutput;
    db::StoredProc baixaBoleto(&c, QStringLiteral("SPUbraBoleto_Baixa"));
    db::StoredProc baixaFatura(&c, QStringLiteral("SPUtbgFatura"));
    int feitos = 0;
    for (const RetornoCnab::Ocorrencia& o : a.ocorrencias) {
        if (progresso) progresso(++feitos, int(a.ocorrencias.size()));
        bool ok = false;
        const qint64 nosso = o.nossoNumero.trimmed().toLongLong(&ok);
        boleto.Close();
        boleto.ParamByName(QStringLiteral("n")).Value = ok ? nosso : -1;
        boleto.ParamByName(QStringLiteral("e")).Value = empresa;
        boleto.Open();
        const bool pago = o.codigo == 6 || o.codigo == 15 || o.codigo == 17;
        const auto linha = [&o](const QString& motivo) {
            return QStringLiteral("Linha %1 (%2): %3").arg(o.linha).arg(o.nossoNumero, motivo);
        };
        if (boleto.IsEmpty()) {
            // A payment that reaches no instalment would be lost once the file counts as read.
            if (pago)
                recusadas << linha(
                        QStringLiteral("pagamento de um nosso número que não é boleto da empresa"));
            else
                r.naoEncontrados << o.nossoNumero;
            continue;
        }
        if (pago && boleto.FieldByName(QStringLiteral("dtPagoBoleto")).IsNull()) {
            const QString impossivel = ArquivosBoleto::ValorPagoImpossivel(
                    o.vlPagoCentavos, o.vlJurosCentavos, o.vlOutrosCreditosCentavos,
                    boleto.FieldByName(QStringLiteral("vlDocumento")).AsCurrency());
            if (!impossivel.isEmpty()) {
                recusadas << linha(impossivel);
                continue;
            }
        }
        const QDate dtOcorrencia =
                pago ? ArquivosBoleto::DataOuServidor(o.dtOcorrencia, hoje) : o.dtOcorrencia;
        const QDate dtCredito = ArquivosBoleto::DataOuServidor(o.dtCredito, hoje);
        const qint64 idBoleto = boleto.FieldByName(QStringLiteral("idBoleto")).AsLargeInt();
        const QVariant dataTarifa = dtOcorrencia.isValid() ? QVariant(dtOcorrencia) : QVariant();
        ocorrencia.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
        ocorrencia.ParamByName(QStringLiteral("@idArquivoRetorno")).Value = idArquivo;
        ocorrencia.ParamByName(QStringLiteral("@cdMovimento")).Value = o.cdMovimento;
        ocorrencia.ParamByName(QStringLiteral("@dtPago")).Value =
                pago ? QVariant(dtOcorrencia) : QVariant();
        ocorrencia.ParamByName(QStringLiteral("@dtCredito")).Value =
                pago ? QVariant(dtCredito) : QVariant();
        ocorrencia.ParamByName(QStringLiteral("@vlLiquido")).Value =
                pago ? deCentavos(o.vlPagoCentavos).toVariant() : QVariant();
        ocorrencia.ParamByName(QStringLiteral("@dtTarifa")).Value = dataTarifa;
        ocorrencia.ParamByName(QStringLiteral("@vlTarifa")).Value =
                deCentavos(o.vlTarifaCentavos).toVariant();
        ocorrencia.ParamByName(QStringLiteral("@flBoletoPago")).Value = pago;
        ocorrencia.ExecProc();
        ++r.qtdProcessados;
        if (!pago) continue;

        baixaBoleto.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
        baixaBoleto.ParamByName(QStringLiteral("@dtPago")).Value = dtOcorrencia;
        baixaBoleto.ParamByName(QStringLiteral("@dtCredito")).Value = dtCredito;
        baixaBoleto.ParamByName(QStringLiteral("@vlLiquido")).Value =
                deCentavos(o.vlPagoCentavos).toVariant();
        baixaBoleto.ParamByName(QStringLiteral("@dtTarifa")).Value = dataTarifa;
        baixaBoleto.ParamByName(QStringLiteral("@vlTarifa")).Value =
                deCentavos(o.vlTarifaCentavos).toVariant();
        baixaBoleto.ParamByName(QStringLiteral("@dtProcessamento")).Value = QVariant();
        baixaBoleto.ParamByName(QStringLiteral("@idUsuarioProcessa")).Value = idUsuario;
        baixaBoleto.ExecProc();
        // A repeated settlement (the same file again, or a second occurrence) posts nothing twice.
        if (!baixaBoleto.Sucesso()) continue;
        if (!o.dtOcorrencia.isValid() || !o.dtCredito.isValid())
            r.dataServidor << linha(
                    QStringLiteral("data ilegível; lançada com a data do servidor, %1")
                            .arg(hoje.toString(QStringLiteral("dd/MM/yyyy"))));
        if (!boleto.FieldByName(QStringLiteral("vlPago")).IsNull() ||
            boleto.FieldByName(QStringLiteral("flExcluida")).AsInteger() != 0)
            continue;
        baixaFatura.ParamByName(QStringLiteral("@idFatura")).Value =
                boleto.FieldByName(QStringLiteral("idFatura")).Value();
        baixaFatura.ParamByName(QStringLiteral("@idFormaPagamentoBaixa")).Value = FormaBoleto;
        baixaFatura.ParamByName(QStringLiteral("@dtPago")).Value = dtOcorrencia;
        baixaFatura.ParamByName(QStringLiteral("@vlJuros")).Value = QVariant();
        baixaFatura.ParamByName(QStringLiteral("@vlDesconto")).Value = QVariant();
        baixaFatura.ParamByName(QStringLiteral("@vlPago")).Value =
                deCentavos(o.vlPagoCentavos).toVariant();
        baixaFatura.ParamByName(QStringLiteral("@cdAutorizacaoMaquineta")).Value = QVariant();
        baixaFatura.ParamByName(QStringLiteral("@idUsuario")).Value = usuarioBaixa;
        baixaFatura.ParamByName(QStringLiteral("@idLojaBaixa")).Value =
                boleto.FieldByName(QStringLiteral("idLoja")).Value();
        baixaFatura.ParamByName(QStringLiteral("@idUnidadeBaixa")).Value = QVariant();
        baixaFatura.ParamByName(QStringLiteral("@nmLoginConectado")).Value = nmLogin;
        baixaFatura.ExecProc();
        ++r.qtdBaixados;
    }
    if (!recusadas.isEmpty())
        throw ivelo::Exception(QStringLiteral("O arquivo %1 não foi processado e nada foi lançado; "
                                              "ele continua na pasta para ser processado "
                                              "depois de resolvidas as linhas abaixo.\n")
                                       .arg(QFileInfo(caminho).fileName()) +
                               recusadas.join(QLatin1Char('\n')));
    tx.Commit();
    QFile::rename(caminho, RetornoCnab::NomeProcessado(caminho, uBoleto::BancoBradesco));
    return r;
}

} // namespace ArquivosLegado
