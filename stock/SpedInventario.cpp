#include "SpedInventario.h"

#include <QStringEncoder>

namespace sped {

namespace {

// A field's text: a "|" or a line break would split the record, so they become blanks.
QString campo(const QString& v) {
    QString t = v;
    for (QChar& c : t)
        if (c == QLatin1Char('|') || c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    return t.trimmed();
}

// A record: "|" + fields joined by "|" + "|".
QString registro(const QStringList& campos) {
    QStringList t;
    t.reserve(campos.size());
    for (const QString& c : campos) t << campo(c);
    return QLatin1Char('|') + t.join(QLatin1Char('|')) + QLatin1Char('|');
}

// The data lines are written with the letters a to z in upper case; other
// characters (accented letters included) stay as they are.
QString maiusculas(const QString& s) {
    QString t = s;
    for (QChar& c : t)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return t;
}

QString digitos(const QString& s) {
    QString t;
    for (const QChar c : s)
        if (c.isDigit()) t += c;
    return t;
}

struct Falta {
    QString& erro;
    // Records the first required value that is empty.
    void exige(const QString& valor, const QString& descricao) {
        if (erro.isEmpty() && campo(valor).isEmpty()) erro = descricao;
    }
};

} // namespace

QString Valor(Currency v) {
    QString t = v.roundedToCents().toPlainString(2);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString NomeArquivo(int n, const QDate& dt) {
    const QString d = dt.toString(QStringLiteral("ddMMyyyy"));
    return QStringLiteral("Sped_%1_%2_a_%3.txt").arg(n).arg(d, d);
}

Arquivo GeraLinhas(const Inventario& inv) {
    Arquivo a;
    Falta f{a.erro};
    const Estabelecimento& e = inv.loja;
    const Contabilista& c = inv.contador;
    const QString loja = e.nmLoja.trimmed().isEmpty() ? e.nmRazaoSocial.trimmed() : e.nmLoja.trimmed();
    if (!inv.dtInventario.isValid()) f.exige({}, QStringLiteral("Data do inventário não informada."));
    f.exige(e.nmRazaoSocial, QStringLiteral("Loja %1: razão social não informada (registro 0000, NOME).").arg(loja));
    f.exige(digitos(e.cdCNPJ), QStringLiteral("Loja %1: CNPJ não informado (registro 0000, CNPJ).").arg(loja));
    f.exige(e.sgEstado, QStringLiteral("Loja %1: UF não informada (registro 0000, UF).").arg(loja));
    f.exige(e.cdIE, QStringLiteral("Loja %1: inscrição estadual não informada (registro 0000, IE).").arg(loja));
    f.exige(e.cdMunicipio, QStringLiteral("Loja %1: código do município não informado (registro 0000, COD_MUN).").arg(loja));
    f.exige(e.nmLoja, QStringLiteral("Loja %1: nome fantasia não informado (registro 0005, FANTASIA).").arg(loja));
    f.exige(digitos(e.cdCEP), QStringLiteral("Loja %1: CEP não informado (registro 0005, CEP).").arg(loja));
    f.exige(c.nmPessoa, QStringLiteral("Contabilista: nome não informado (registro 0100, NOME)."));
    f.exige(digitos(c.cdCPF), QStringLiteral("Contabilista %1: CPF não informado (registro 0100, CPF).").arg(c.nmPessoa));
    f.exige(c.nnInscricao, QStringLiteral("Contabilista %1: CRC não informado (registro 0100, CRC).").arg(c.nmPessoa));
    f.exige(digitos(c.cdCEP), QStringLiteral("Contabilista %1: CEP não informado (registro 0100, CEP).").arg(c.nmPessoa));
    if (inv.itens.isEmpty() && a.erro.isEmpty())
        a.erro = QStringLiteral("Loja %1: nenhum item no inventário (registros 0200 e H010).").arg(loja);
    for (const Item& i : inv.itens) {
        const QString nome = i.cdReferencia.trimmed().isEmpty() ? i.dsProduto.trimmed() : i.cdReferencia.trimmed();
        f.exige(i.cdReferencia, QStringLiteral("Produto %1: referência não informada (registro 0200, COD_ITEM).").arg(nome));
        f.exige(i.dsProduto, QStringLiteral("Produto %1: descrição não informada (registro 0200, DESCR_ITEM).").arg(nome));
        f.exige(i.sgUnidade, QStringLiteral("Produto %1: unidade não informada (registro 0200, UNID_INV).").arg(nome));
        f.exige(digitos(i.NCM), QStringLiteral("Produto %1: NCM não informado (registro 0200, COD_NCM).").arg(nome));
    }
    if (!a.ok()) return a;

    const QString data = inv.dtInventario.toString(QStringLiteral("ddMMyyyy"));
    const qsizetype n = inv.itens.size();
    QStringList& l = a.linhas;
    auto dado = [&l](const QStringList& campos) { l << maiusculas(registro(campos)); };

    dado({QStringLiteral("0000"), QStringLiteral("012"), QStringLiteral("0"), data, data, e.nmRazaoSocial, digitos(e.cdCNPJ), {},
          e.sgEstado, e.cdIE, e.cdMunicipio, e.cdIM, {}, QStringLiteral("B"), QStringLiteral("1")});
    dado({QStringLiteral("0001"), QStringLiteral("0")});
    dado({QStringLiteral("0005"), e.nmLoja, digitos(e.cdCEP), e.nmLogradouro, e.nnEndereco, e.dsComplemento, e.nmBairro,
          digitos(e.cdTelefone), {}, e.dsEmail});
    dado({QStringLiteral("0100"), c.nmPessoa, digitos(c.cdCPF), c.nnInscricao, digitos(c.cdCNPJ), digitos(c.cdCEP), c.nmLogradouro,
          c.nnEndereco, c.dsComplemento, c.nmBairro, digitos(c.cdTelefone), {}, c.dsEmail, c.cdMunicipio});
    dado({QStringLiteral("0190"), QStringLiteral("UN"), QStringLiteral("UNIDADE")});
    // After the NCM: EX_IPI empty, COD_GEN 00, COD_LST empty, ALIQ_ICMS 18, CEST empty.
    for (const Item& i : inv.itens)
        dado({QStringLiteral("0200"), i.cdReferencia, i.dsProduto, {}, {}, i.sgUnidade, QStringLiteral("00"), digitos(i.NCM), {},
              QStringLiteral("00"), {}, QStringLiteral("18"), {}});
    l << registro({QStringLiteral("0990"), QString::number(n + 6)});

    l << QStringLiteral("|C001|1|") << QStringLiteral("|C990|2|") << QStringLiteral("|D001|1|") << QStringLiteral("|D990|2|");
    l << QStringLiteral("|E001|0|") << registro({QStringLiteral("E100"), data, data})
      << QStringLiteral("|E110|0,00|0|0|0|0,00|0|0|0|0|0|0|0|0|0|") << QStringLiteral("|E990|4|");
    l << QStringLiteral("|G001|1|") << QStringLiteral("|G990|2|");

    // The inventory's value is the sum of its lines as written, so the file adds up.
    QList<Currency> valores;
    Currency total;
    for (const Item& i : inv.itens) {
        const Currency v = (i.vlCusto.roundedToCents() * static_cast<int64_t>(i.qtProduto)).roundedToCents();
        valores << v;
        total = total + v;
    }
    l << QStringLiteral("|H001|0|");
    dado({QStringLiteral("H005"), data, Valor(total), QStringLiteral("01")});
    for (qsizetype k = 0; k < n; ++k) {
        const Item& i = inv.itens[k];
        dado({QStringLiteral("H010"), i.cdReferencia, i.sgUnidade, QString::number(i.qtProduto), Valor(i.vlCusto), Valor(valores[k]),
              QStringLiteral("0"), {}, {}, QStringLiteral("0"), Valor(i.vlCusto)});
    }
    l << registro({QStringLiteral("H990"), QString::number(n + 3)});

    l << QStringLiteral("|K001|1|") << QStringLiteral("|K990|2|") << QStringLiteral("|1001|0|")
      << QStringLiteral("|1010|N|N|N|N|N|N|N|N|N|") << QStringLiteral("|1990|3|");

    l << QStringLiteral("|9001|0|");
    const QList<std::pair<const char*, qsizetype>> contagem{
        {"0000", 1}, {"0001", 1}, {"0005", 1}, {"0100", 1}, {"0190", 1}, {"0200", n}, {"0990", 1}, {"C001", 1},
        {"C990", 1}, {"D001", 1}, {"D990", 1}, {"E001", 1}, {"E100", 1}, {"E110", 1}, {"E990", 1}, {"G001", 1},
        {"G990", 1}, {"H001", 1}, {"H005", 1}, {"H010", n}, {"H990", 1}, {"K001", 1}, {"K990", 1}, {"1001", 1},
        {"1010", 1}, {"1990", 1}, {"9001", 1}, {"9900", 30}, {"9990", 1}, {"9999", 1}};
    for (const auto& [reg, qt] : contagem)
        l << registro({QStringLiteral("9900"), QString::fromLatin1(reg), QString::number(qt)});
    l << registro({QStringLiteral("9990"), QString::number(contagem.size() + 3)});
    l << registro({QStringLiteral("9999"), QString::number(l.size() + 1)});
    return a;
}

QByteArray Conteudo(const QStringList& linhas) {
    QStringEncoder enc("windows-1252");
    QByteArray out;
    for (const QString& s : linhas) {
        out += QByteArray(enc.encode(s));
        out += "\r\n";
    }
    return out;
}

} // namespace sped
