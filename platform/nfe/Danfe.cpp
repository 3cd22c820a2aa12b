#include "Danfe.h"

#include <QFile>

// Outside any namespace, as the resource system requires: the layout lives
// in this library and must be linked in with it.
static void iniciaModeloDanfe() { Q_INIT_RESOURCE(RelatoriosNFe); }

namespace {

QString documentoDanfe(const QString& cnpj, const QString& cpf) {
    const QString d = cnpj.isEmpty() ? cpf : cnpj;
    if (d.size() == 14)
        return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' +
               d.mid(12, 2);
    if (d.size() == 11)
        return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    return d;
}

// 1.234,56
QString moedaDanfe(Currency v) {
    const QString t = v.toPlainString(2);
    const bool negativo = t.startsWith(u'-');
    QString inteiro = t.section(u'.', 0, 0);
    if (negativo) inteiro.remove(0, 1);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, u'.');
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + u',' + t.section(u'.', 1, 1);
}

QString cepDanfe(const QString& cep) {
    return cep.size() == 8 ? cep.left(5) + u'-' + cep.mid(5) : cep;
}

// 000.000.123 as the number is printed.
QString numeroDanfe(const QString& n) {
    const QString d = n.trimmed().rightJustified(9, u'0');
    return d.size() == 9 ? d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6) : n;
}

QString enderecoDanfe(const EnderecoNFeXml& e) {
    QString t = e.xLgr;
    if (!e.nro.isEmpty()) t += QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty()) t += QStringLiteral(" - ") + e.xCpl;
    return t;
}

QString modalidadeFreteDanfe(const QString& m) {
    static const QHash<QString, QString> textos{
            {QStringLiteral("0"), QStringLiteral("0-Por conta do Emitente")},
            {QStringLiteral("1"), QStringLiteral("1-Por conta do Destinatário")},
            {QStringLiteral("2"), QStringLiteral("2-Por conta de Terceiros")},
            {QStringLiteral("3"), QStringLiteral("3-Próprio por conta do Remetente")},
            {QStringLiteral("4"), QStringLiteral("4-Próprio por conta do Destinatário")},
            {QStringLiteral("9"), QStringLiteral("9-Sem Transporte")}};
    return textos.value(m, m);
}

} // namespace

QString TDanfe::ChaveFormatada(const QString& chave) {
    QStringList grupos;
    for (qsizetype i = 0; i < chave.size(); i += 4) grupos << chave.mid(i, 4);
    return grupos.join(u' ');
}

TDanfe::TDanfe(NFeXml nota) : m_nota(std::move(nota)) {
    iniciaModeloDanfe();
    QFile f(QStringLiteral(":/reports/DANFE.ivr"));
    if (!f.open(QIODevice::ReadOnly))
        throw ivelo::Exception(QStringLiteral("O modelo do DANFE não foi encontrado."));
    m_rep.loadFromXml(f.readAll());

    const NFeXml& n = m_nota;
    QStringList duplicatas;
    for (const DuplicataNFeXml& d : n.duplicatas)
        duplicatas << d.nDup + QStringLiteral(" - ") +
                              d.dVenc.toString(QStringLiteral("dd/MM/yyyy")) +
                              QStringLiteral(" - R$ ") + moedaDanfe(d.vDup);
    QString informacoes = n.infCpl;
    if (!n.infAdFisco.isEmpty())
        informacoes += (informacoes.isEmpty() ? QString() : QStringLiteral("\n")) + n.infAdFisco;
    const EnderecoNFeXml& ee = n.emitente.endereco;
    const EnderecoNFeXml& de = n.destinatario.endereco;

    const std::vector<std::pair<QString, report::Value>> campos{
            {QStringLiteral("chave"), n.chave},
            {QStringLiteral("chaveFormatada"), ChaveFormatada(n.chave)},
            {QStringLiteral("tpNF"), n.tpNF},
            {QStringLiteral("nNF"), numeroDanfe(n.nNF)},
            {QStringLiteral("serie"), n.serie.rightJustified(3, u'0')},
            {QStringLiteral("natOp"), n.natOp},
            {QStringLiteral("protocolo"),
             n.nProt.isEmpty()
                     ? QString()
                     : n.nProt + QStringLiteral(" - ") +
                               n.dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))},
            {QStringLiteral("emitNome"), n.emitente.xNome},
            {QStringLiteral("emitEndereco"), enderecoDanfe(ee)},
            {QStringLiteral("emitBairroCep"),
             ee.xBairro + QStringLiteral(" - CEP ") + cepDanfe(ee.CEP)},
            {QStringLiteral("emitCidade"), ee.xMun + QStringLiteral(" - ") + ee.UF},
            {QStringLiteral("emitFone"), ee.fone},
            {QStringLiteral("emitIE"), n.emitente.IE},
            {QStringLiteral("emitIEST"), n.emitente.IEST},
            {QStringLiteral("emitCNPJ"), documentoDanfe(n.emitente.CNPJ, n.emitente.CPF)},
            {QStringLiteral("destNome"), n.destinatario.xNome},
            {QStringLiteral("destDoc"), documentoDanfe(n.destinatario.CNPJ, n.destinatario.CPF)},
            {QStringLiteral("dtEmissao"), n.dhEmi.toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("destEndereco"), enderecoDanfe(de)},
            {QStringLiteral("destBairro"), de.xBairro},
            {QStringLiteral("destCEP"), cepDanfe(de.CEP)},
            {QStringLiteral("dtSaida"), n.dhSaiEnt.toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("destCidade"), de.xMun},
            {QStringLiteral("destFone"), de.fone},
            {QStringLiteral("destUF"), de.UF},
            {QStringLiteral("destIE"), n.destinatario.IE},
            {QStringLiteral("hrSaida"), n.dhSaiEnt.toString(QStringLiteral("HH:mm:ss"))},
            {QStringLiteral("duplicatas"), duplicatas.join(QStringLiteral("   |   "))},
            {QStringLiteral("vBC"), n.vBC},
            {QStringLiteral("vICMS"), n.vICMS},
            {QStringLiteral("vBCST"), n.vBCST},
            {QStringLiteral("vST"), n.vST},
            {QStringLiteral("vTotTrib"), n.vTotTrib},
            {QStringLiteral("vProd"), n.vProd},
            {QStringLiteral("vFrete"), n.vFrete},
            {QStringLiteral("vSeg"), n.vSeg},
            {QStringLiteral("vDesc"), n.vDesc},
            {QStringLiteral("vOutro"), n.vOutro},
            {QStringLiteral("vIPI"), n.vIPI},
            {QStringLiteral("vNF"), n.vNF},
            {QStringLiteral("transpNome"), n.transportadora.xNome},
            {QStringLiteral("modFrete"), modalidadeFreteDanfe(n.modFrete)},
            {QStringLiteral("transpDoc"),
             documentoDanfe(n.transportadora.CNPJ, n.transportadora.CPF)},
            {QStringLiteral("transpEndereco"), n.transportadora.endereco.xLgr},
            {QStringLiteral("transpMun"), n.transportadora.endereco.xMun},
            {QStringLiteral("transpUF"), n.transportadora.endereco.UF},
            {QStringLiteral("transpIE"), n.transportadora.IE},
            {QStringLiteral("qVol"), n.qVol},
            {QStringLiteral("esp"), n.esp},
            {QStringLiteral("marca"), n.marca},
            {QStringLiteral("nVol"), n.nVol},
            {QStringLiteral("pesoB"), n.pesoB},
            {QStringLiteral("pesoL"), n.pesoL},
            {QStringLiteral("infCpl"), informacoes},
            {QStringLiteral("ambiente"),
             n.tpAmb == QLatin1String("2")
                     ? QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL")
                     : QString()},
    };
    QStringList colunas;
    std::vector<report::Value> linha;
    for (const auto& [nome, valor] : campos) {
        colunas << nome;
        linha.push_back(valor);
    }
    auto dsNota = std::make_shared<report::TableDataSource>(colunas);
    dsNota->appendRow(std::move(linha));
    m_rep.setDataset(QStringLiteral("Nota"), dsNota);

    auto itens = std::make_shared<report::TableDataSource>(QStringList{
            QStringLiteral("cProd"), QStringLiteral("xProd"), QStringLiteral("NCM"),
            QStringLiteral("CST"), QStringLiteral("CFOP"), QStringLiteral("uCom"),
            QStringLiteral("qCom"), QStringLiteral("vUnCom"), QStringLiteral("vProd"),
            QStringLiteral("vBCItem"), QStringLiteral("vICMSItem"), QStringLiteral("vIPIItem"),
            QStringLiteral("pICMS"), QStringLiteral("pIPI")});
    for (const ItemNFeXml& i : n.itens) {
        QString descricao = i.xProd;
        if (!i.infAdProd.isEmpty()) descricao += QStringLiteral("\n") + i.infAdProd;
        // Quantity and unit value with the decimals the note carries (up to
        // four and ten), so the printed line multiplies to its total.
        itens->appendRow({i.cProd, descricao, i.NCM, i.orig + i.CST, i.CFOP, i.uCom,
                          quantidadeFormatada(i.qCom), i.vUnCom.formatado(), i.vProd, i.vBC,
                          i.vICMS, i.vIPI, i.pICMS, i.pIPI});
    }
    m_rep.setDataset(QStringLiteral("Itens"), itens);
}

int TDanfe::Visualiza(QWidget* parent) { return m_rep.showPreview(parent); }

bool TDanfe::Imprime(bool mostraDialogo, QWidget* parent) {
    return m_rep.print(mostraDialogo, parent);
}

void TDanfe::ExportaPdf(const QString& arquivo) { m_rep.exportPdf(arquivo); }
