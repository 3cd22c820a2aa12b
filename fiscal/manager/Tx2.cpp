#include "Tx2.h"
#include "platform/db/Exception.h"

#include <algorithm>
#include <array>

namespace manager::tx2 {

QString Valor(const QString& texto) {
    QString v = texto;
    for (QChar& ch : v) {
        const auto cat = ch.category();
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph)
            ch = QLatin1Char(' ');
    }
    return v.trimmed();
}

void ExigeCodigoMunicipio(qint64 codigo, const QString& cidade) {
    // Codes run from 1100015 to 5300108; the first digit is the region.
    if (codigo >= 1000000 && codigo <= 5399999) return;
    throw ivelo::Exception(
            QStringLiteral("A cidade \"%1\" não tem o código do município (IBGE) cadastrado: o "
                           "documento não foi enviado. "
                           "Consulte o CEP do endereço ou informe o código no cadastro da cidade.")
                    .arg(cidade.trimmed().isEmpty() ? QStringLiteral("(sem nome)")
                                                    : cidade.trimmed()));
}

QString LinhaTexto(const QString& chave, const QString& texto) {
    const QString v = Valor(texto);
    return v.isEmpty() ? QString() : chave + QLatin1Char('=') + v;
}

QString LinhaDecimal(const QString& chave, Currency valor) {
    return chave + QLatin1Char('=') + valor.toPlainString(2);
}

QString LinhaInteiro(const QString& chave, qint64 valor) {
    return chave + QLatin1Char('=') + QString::number(valor);
}

QString Texto(const QStringList& linhas) {
    QString t;
    for (const QString& l : linhas) t += l + QStringLiteral("\r\n");
    return t;
}

QString Preenche(const QString& texto, int tamanho) {
    return texto.rightJustified(tamanho, QLatin1Char('0')).left(tamanho);
}

} // namespace manager::tx2

namespace manager {

using tx2::Campo;

std::span<const Campo<TCabecalhoCF>> TCabecalhoCF::Campos() {
    using C = TCabecalhoCF;
    static const std::array<Campo<C>, 17> campos{{
            {"versaoDadosEnt_A03", &C::versaoDadosEnt_A03},
            {"CNPJ_B11", &C::CNPJ_B11},
            {"signAC_B12", &C::signAC_B12},
            {"numeroCaixa_B14", &C::numeroCaixa_B14},
            {"CNPJ_C02", &C::CNPJ_C02},
            {"IE_C12", &C::IE_C12},
            {"IM_C13", &C::IM_C13},
            {"indRatISSQN_C16", &C::indRatISSQN_C16},
            {"CNPJ_E02", &C::CNPJ_E02},
            {"CPF_E03", &C::CPF_E03},
            {"xNome_E04", &C::xNome_E04},
            {"xLgr_G02", &C::xLgr_G02},
            {"nro_G03", &C::nro_G03},
            {"xCpl_G04", &C::xCpl_G04},
            {"xBairro_G05", &C::xBairro_G05},
            {"xMun_G06", &C::xMun_G06},
            {"UF_G07", &C::UF_G07},
    }};
    return campos;
}

std::span<const Campo<TProdutoCF>> TProdutoCF::Campos() {
    using C = TProdutoCF;
    static const std::array<Campo<C>, 16> campos{{
            {"nItem_H02", &C::nItem_H02},
            {"cProd_I02", &C::cProd_I02},
            {"xProd_I04", &C::xProd_I04},
            {"NCM_I05", &C::NCM_I05},
            {"CFOP_I06", &C::CFOP_I06},
            {"uCom_I07", &C::uCom_I07},
            {"qCom_I08", &C::qCom_I08},
            {"vUnCom_I09", &C::vUnCom_I09},
            {"indRegra_I11", &C::indRegra_I11},
            {"vDesc_I12", &C::vDesc_I12},
            {"vItem12741_M02", &C::vItem12741_M02},
            {"orig_N06", &C::orig_N06},
            {"CSOSN_N10", &C::CSOSN_N10},
            {"pICMS_N08", &C::pICMS_N08},
            {"CST_Q07", &C::CST_Q07},
            {"CST_S07", &C::CST_S07},
    }};
    return campos;
}

std::span<const Campo<TPagamentoCF>> TPagamentoCF::Campos() {
    using C = TPagamentoCF;
    static const std::array<Campo<C>, 3> campos{{
            {"cMP_WA03", &C::cMP_WA03},
            {"vMP_WA04", &C::vMP_WA04},
            {"cAdmC_WA05", &C::cAdmC_WA05},
    }};
    return campos;
}

QString EscreveCFe(const DocumentoCFe& d) {
    QStringList l;
    l << QStringLiteral("formato=tx2")
      << tx2::LinhaInteiro(QStringLiteral("NumeroDocumento"), d.idVenda) << tx2::Incluir;
    l << QString() << tx2::Linhas(d.cabecalho, TCabecalhoCF::Campos());
    QList<TProdutoCF> itens = d.itens;
    std::stable_sort(itens.begin(), itens.end(), [](const TProdutoCF& a, const TProdutoCF& b) {
        return a.nItem_H02 < b.nItem_H02;
    });
    for (const TProdutoCF& item : itens)
        l << QString() << tx2::IncluirItem << tx2::Linhas(item, TProdutoCF::Campos())
          << tx2::SalvarItem;
    l << tx2::LinhaDecimal(QStringLiteral("vCFeLei12741_W22"), d.vlTributos);
    for (const TPagamentoCF& p : d.pagamentos)
        l << QString() << QStringLiteral("INCLUIRPARTE=PAGAMENTO")
          << tx2::Linhas(p, TPagamentoCF::Campos()) << QStringLiteral("SALVARPARTE=PAGAMENTO");
    l << QString() << QStringLiteral("infCpl_Z02=") + tx2::Valor(d.infCpl) << tx2::Salvar;
    return tx2::Texto(l);
}

QString InformacaoComplementar(const TributosAproximados& t, const QString& fonte,
                               const QString& login) {
    const auto moeda = [](Currency v) { return QStringLiteral("R$ ") + v.toPlainString(2); };
    return QStringLiteral("Trib aprox ") + moeda(t.federal) + QStringLiteral(" Federal;  ") +
           moeda(t.estadual) + QStringLiteral(" Estadual; ") + moeda(t.municipal) +
           QStringLiteral(" Municipal - Fonte: ") + fonte + QStringLiteral(";BR&GT; Vendedor: ") +
           login;
}

} // namespace manager
