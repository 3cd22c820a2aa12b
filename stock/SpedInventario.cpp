/*
 * Builds the text of an inventory file record by record and turns it into bytes. GeraLinhas first
 * checks the whole inventory and chooses a code for each item, and only then writes lines, so a
 * refused inventory comes back with an error and no lines. Text fields pass through campo and
 * registro, which keep the separator out of the data, while Valor and ValorUnitario format the
 * amounts. The counting records come last in each block and in the file, because they depend on
 * what was written before them. Conteudo finally encodes the finished lines.
 */
#include "SpedInventario.h"

#include <QHash>
#include <QSet>
#include <QStringEncoder>

#include <cstdlib>
#include <map>

namespace sped {

namespace {

// The layout's character set is ISO 8859-1 without control characters. A
// character outside it becomes its plain form when it has one ("ő" -> "o",
// a dash -> "-"), else a blank; "|" and line breaks would split the record
// and become blanks.
QChar noConjunto(QChar c) {
    const ushort u = c.unicode();
    // The second range is DEL and the control characters 0x80 to 0x9F, which lie inside the
    // single-byte range and would otherwise pass the next test.
    if (c == QLatin1Char('|') || u < 0x20 || (u >= 0x7F && u < 0xA0)) return QLatin1Char(' ');
    if (u <= 0xFF) return c;
    // The typographic marks word processors put in names.
    if (u >= 0x2010 && u <= 0x2015) return QLatin1Char('-');
    if (u == 0x2018 || u == 0x2019) return QLatin1Char('\'');
    if (u == 0x201C || u == 0x201D) return QLatin1Char('"');
    // Compatibility decomposition puts the base letter first and its accents after it, so taking
    // the first character drops the accent. Where it yields several plain characters only the
    // first stays: an ellipsis becomes a single ".".
    const QString base = QString(c).normalized(QString::NormalizationForm_KD);
    if (!base.isEmpty() && base[0].unicode() >= 0x20 && base[0].unicode() < 0x7F) return base[0];
    // A character stored as a surrogate pair, such as an emoji, arrives here as two halves and
    // leaves two blanks.
    return QLatin1Char(' ');
}

// A field's text in the file's character set, trimmed.
QString campo(const QString& v) {
    // Trimming comes after the replacement so that blanks made from a "|" or a line break at
    // either end go too: "|abc" gives "abc". One character always replaces one, so the text never
    // grows.
    QString t = v;
    for (QChar& c : t) c = noConjunto(c);
    return t.trimmed();
}

// A record: "|" + fields joined by "|" + "|".
QString registro(const QStringList& campos) {
    // Each field is cleaned here, so a "|" in the data cannot shift the fields after it. An empty
    // field still takes its place: {"0990", "", "5"} gives "|0990||5|".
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

// Strips the punctuation of masked numbers: "12345-678" becomes "12345678". Text without a single
// digit becomes empty, which exige then treats as missing.
QString digitos(const QString& s) {
    QString t;
    for (const QChar c : s)
        if (c.isDigit()) t += c;
    return t;
}

// Works on a reference to the caller's error text, so a check writes straight into Arquivo::erro.
// Both methods do nothing once that text is set, which makes the order of the calls the order of
// importance: only the first failure is reported.
struct Falta {
    QString& erro;
    // Records the first required value that is empty.
    void exige(const QString& valor, const QString& descricao) {
        // Tested after campo, so a value made only of characters that turn into blanks, such as
        // "|", counts as missing.
        if (erro.isEmpty() && campo(valor).isEmpty()) erro = descricao;
    }
    void recusa(bool condicao, const QString& descricao) {
        if (erro.isEmpty() && condicao) erro = descricao;
    }
};

// The names of the units the catalogue uses; any other is described by its own code.
QString descricaoUnidade(const QString& unidade) {
    // The lookup is exact and the keys are in upper case, so the unit has to come in already
    // trimmed and in upper case, as GeraLinhas passes it.
    static const QHash<QString, QString> nomes{{QStringLiteral("UN"), QStringLiteral("UNIDADE")},
                                               {QStringLiteral("PC"), QStringLiteral("PECA")},
                                               {QStringLiteral("PR"), QStringLiteral("PAR")},
                                               {QStringLiteral("CX"), QStringLiteral("CAIXA")},
                                               {QStringLiteral("KT"), QStringLiteral("KIT")},
                                               {QStringLiteral("CJ"), QStringLiteral("CONJUNTO")},
                                               {QStringLiteral("JG"), QStringLiteral("JOGO")},
                                               {QStringLiteral("DZ"), QStringLiteral("DUZIA")},
                                               {QStringLiteral("FR"), QStringLiteral("FRASCO")},
                                               {QStringLiteral("KG"), QStringLiteral("QUILOGRAMA")},
                                               {QStringLiteral("LT"), QStringLiteral("LITRO")},
                                               {QStringLiteral("MT"), QStringLiteral("METRO")}};
    return nomes.value(unidade, unidade);
}

// "18.0000" -> "18,00": the six-digit, two-decimal ALIQ_ICMS; empty stays empty.
QString aliquota(const QString& v) {
    Currency c;
    // A rate that cannot be parsed also leaves the field empty; it does not refuse the file.
    if (v.trimmed().isEmpty() || !Currency::parse(v.trimmed(), c)) return {};
    return Valor(c);
}

// The longest reference, in characters, that GeraLinhas takes as COD_ITEM; a longer one gives way
// to cdProduto.
constexpr int TamanhoCodItem = 60;

} // namespace

QString Valor(Currency v) {
    QString t = v.roundedToCents().toPlainString(2);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString ValorUnitario(Currency total, qint64 quantidade) {
    // Nothing can be divided by zero units, so the field gets a plain zero.
    if (quantidade == 0) return QStringLiteral("0,000000");
    // In millionths, rounded half away from zero: total is in ten-thousandths.
    const qint64 numerador = total.roundedToCents().raw() * 100;
    // For 20,00 over 3 units numerador is 20,000,000, the quotient 6,666,666 and the remainder 2.
    // Twice 2 is at least 3, so q goes up to 6,666,667 and prints as "6,666667". For 10,00 over 3
    // the remainder is 1 and q stays at 3,333,333.
    qint64 q = numerador / quantidade;
    const qint64 resto = numerador % quantidade;
    // The remainder carries the sign of the dividend, hence the absolute values. The direction of
    // the step comes from the operands and not from q, since a q of 0 has lost its sign.
    if (2 * std::llabs(resto) >= std::llabs(quantidade))
        q += ((numerador < 0) != (quantidade < 0)) ? -1 : 1;
    // The sign is written apart because the integer part alone can lose it: -500000 / 1000000 is
    // 0, which would print -0,5 as "0,500000". The fraction is padded to six digits, so 50000
    // becomes "050000".
    const bool negativo = q < 0;
    const qint64 a = std::llabs(q);
    return (negativo ? QStringLiteral("-") : QString()) + QString::number(a / 1000000) +
           QLatin1Char(',') + QStringLiteral("%1").arg(a % 1000000, 6, 10, QLatin1Char('0'));
}

std::optional<Versao> VersaoDoLeiaute(const QDate& fim) {
    // Each version from the first day it is in force; the periods after the
    // last one are the next version's, which the program does not know yet.
    struct Vigencia {
        int ano;
        const char* codigo;
        int indicadores1010;
    };
    // Columns are the year, the layout code and the number of indicators in record 1010.
    // Supporting another year takes one more row; until then GeraLinhas refuses its periods.
    static const Vigencia tabela[] = {{2018, "012", 9},  {2019, "013", 12}, {2020, "014", 13},
                                      {2021, "015", 13}, {2022, "016", 13}, {2023, "017", 13},
                                      {2024, "018", 13}, {2025, "019", 13}, {2026, "020", 13}};
    if (!fim.isValid()) return std::nullopt;
    // Only the year of the period's last day counts: 31/01/2019 gives "013" with 12 indicators and
    // block B, while any day of 2018 gives "012" with 9 and no block B. A year outside the table
    // gives nothing.
    for (const Vigencia& v : tabela)
        if (v.ano == fim.year())
            return Versao{QString::fromLatin1(v.codigo), v.indicadores1010, v.ano >= 2019};
    return std::nullopt;
}

QString NomeArquivo(int n, const QDate& dt) {
    // The same day fills both places of the name, although record 0000 states the whole month. For
    // n = 3 and 31/12/2024 the name is "Sped_3_31122024_a_31122024.txt".
    const QString d = dt.toString(QStringLiteral("ddMMyyyy"));
    return QStringLiteral("Sped_%1_%2_a_%3.txt").arg(n).arg(d, d);
}

// The lists codigos and valores run parallel to inv.itens and are read by index later, so a loop
// that skipped an item in one of them would give the wrong code or value to every item after it.
Arquivo GeraLinhas(const Inventario& inv) {
    Arquivo a;
    Falta f{a.erro};
    const Estabelecimento& e = inv.loja;
    const Contabilista& c = inv.contador;
    // Names the store in the messages. It falls back to the legal name because a missing nmLoja is
    // itself one of the failures reported below.
    const QString loja =
            e.nmLoja.trimmed().isEmpty() ? e.nmRazaoSocial.trimmed() : e.nmLoja.trimmed();
    // The file is the month of the inventory date; its version is the one in force at the month's end.
    const QDate inicio = inv.dtInventario.isValid()
                                 ? QDate(inv.dtInventario.year(), inv.dtInventario.month(), 1)
                                 : QDate();
    // The first of the next month less one day is the month's last day whatever its length:
    // 15/02/2024 gives 01/02/2024 to 29/02/2024.
    const QDate fim = inicio.isValid() ? inicio.addMonths(1).addDays(-1) : QDate();
    const std::optional<Versao> versao = VersaoDoLeiaute(fim);
    // Has to come before the check of the layout: an invalid date also finds no layout, and the
    // first message is the one kept.
    if (!inv.dtInventario.isValid())
        f.exige({}, QStringLiteral("Data do inventário não informada."));
    f.recusa(!versao, QStringLiteral("Nenhuma versão do leiaute da EFD ICMS/IPI conhecida para o "
                                     "período de %1 a %2.")
                              .arg(inicio.toString(QStringLiteral("dd/MM/yyyy")),
                                   fim.toString(QStringLiteral("dd/MM/yyyy"))));
    f.exige(e.nmRazaoSocial,
            QStringLiteral("Loja %1: razão social não informada (registro 0000, NOME).").arg(loja));
    f.exige(digitos(e.cdCNPJ),
            QStringLiteral("Loja %1: CNPJ não informado (registro 0000, CNPJ).").arg(loja));
    f.exige(e.sgEstado, QStringLiteral("Loja %1: UF não informada (registro 0000, UF).").arg(loja));
    f.exige(digitos(e.cdIE),
            QStringLiteral("Loja %1: inscrição estadual não informada (registro 0000, IE).")
                    .arg(loja));
    f.exige(e.cdMunicipio,
            QStringLiteral("Loja %1: código do município não informado (registro 0000, COD_MUN).")
                    .arg(loja));
    f.exige(e.nmLoja,
            QStringLiteral("Loja %1: nome fantasia não informado (registro 0005, FANTASIA).")
                    .arg(loja));
    f.exige(digitos(e.cdCEP),
            QStringLiteral("Loja %1: CEP não informado (registro 0005, CEP).").arg(loja));
    f.exige(e.nmLogradouro,
            QStringLiteral("Loja %1: endereço não informado (registro 0005, END).").arg(loja));
    f.exige(e.nmBairro,
            QStringLiteral("Loja %1: bairro não informado (registro 0005, BAIRRO).").arg(loja));
    f.exige(c.nmPessoa, QStringLiteral("Contabilista: nome não informado (registro 0100, NOME)."));
    f.exige(digitos(c.cdCPF),
            QStringLiteral("Contabilista %1: CPF não informado (registro 0100, CPF).")
                    .arg(c.nmPessoa));
    f.exige(c.nnInscricao,
            QStringLiteral("Contabilista %1: CRC não informado (registro 0100, CRC).")
                    .arg(c.nmPessoa));
    f.exige(digitos(c.cdCEP),
            QStringLiteral("Contabilista %1: CEP não informado (registro 0100, CEP).")
                    .arg(c.nmPessoa));
    f.exige(c.dsEmail,
            QStringLiteral("Contabilista %1: e-mail não informado (registro 0100, EMAIL).")
                    .arg(c.nmPessoa));
    if (inv.itens.isEmpty() && a.erro.isEmpty())
        a.erro = QStringLiteral("Loja %1: nenhum item no inventário (registros 0200 e H010).")
                         .arg(loja);

    // COD_ITEM: the reference, unless it is empty, repeated or too long for
    // the field; then the catalogue's code, which is unique.
    QHash<QString, int> referencias;
    // Counted in the form that is written, so "ab-1" and "AB-1" are the same reference with a
    // count of 2.
    for (const Item& i : inv.itens) ++referencias[campo(maiusculas(i.cdReferencia))];
    QStringList codigos;
    QSet<QString> usados;
    for (const Item& i : inv.itens) {
        const QString ref = campo(maiusculas(i.cdReferencia));
        const QString nome = ref.isEmpty() ? i.dsProduto.trimmed() : ref;
        // With references "X1", "X1" and "Y2", both items with "X1" take their cdProduto and the
        // third keeps "Y2".
        const QString codigo =
                !ref.isEmpty() && ref.size() <= TamanhoCodItem && referencias.value(ref) == 1
                        ? ref
                        : campo(maiusculas(i.cdProduto));
        f.exige(codigo, QStringLiteral("Produto %1: referência repetida ou longa e nenhum código "
                                       "próprio (registro 0200, COD_ITEM).")
                                .arg(nome));
        // The fallback can still collide: one item's cdProduto may equal another item's reference
        // or cdProduto, and COD_ITEM must name one item only.
        f.recusa(!codigo.isEmpty() && usados.contains(codigo),
                 QStringLiteral("Produto %1: o código %2 já identifica outro item (registro 0200, "
                                "COD_ITEM).")
                         .arg(nome, codigo));
        usados.insert(codigo);
        codigos << codigo;
        f.exige(i.dsProduto,
                QStringLiteral("Produto %1: descrição não informada (registro 0200, DESCR_ITEM).")
                        .arg(nome));
        f.exige(i.sgUnidade,
                QStringLiteral("Produto %1: unidade não informada (registro 0200, UNID_INV).")
                        .arg(nome));
        f.exige(digitos(i.NCM),
                QStringLiteral("Produto %1: NCM não informado (registro 0200, COD_NCM).")
                        .arg(nome));
        // Counted without punctuation, so "8504.40.10" has its 8 digits. An NCM without digits is
        // left to the check above, which has the fitting message.
        f.recusa(!digitos(i.NCM).isEmpty() && digitos(i.NCM).size() != 8,
                 QStringLiteral("Produto %1: o NCM %2 não tem 8 dígitos (registro 0200, COD_NCM).")
                         .arg(nome, i.NCM.trimmed()));
    }
    // Past this point the required fields are filled and versao holds a value, which is why the
    // code below dereferences it without asking.
    if (!a.ok()) return a;

    const QString dtIni = inicio.toString(QStringLiteral("ddMMyyyy"));
    const QString dtFin = fim.toString(QStringLiteral("ddMMyyyy"));
    const QString dtInv = inv.dtInventario.toString(QStringLiteral("ddMMyyyy"));

    // The value of each line is its book value; the inventory's is their sum.
    QList<Currency> valores;
    Currency total;
    for (const Item& i : inv.itens) {
        // A vlTotal that is set wins even when it is zero. Each line is rounded before it is
        // added, so the total in H005 equals the sum of the values printed in the H010 records.
        const Currency v =
                i.vlTotal ? i.vlTotal->roundedToCents()
                          : (i.vlCusto * static_cast<int64_t>(i.qtProduto)).roundedToCents();
        valores << v;
        total = total + v;
    }
    // With nothing of value in stock there is no item line, nor an item or unit for it.
    const bool comItens = total.raw() != 0;
    // With n at zero both item loops are skipped, while the records around them are still written
    // and their counts still hold.
    const qsizetype n = comItens ? inv.itens.size() : 0;
    QStringList unidades;
    if (comItens)
        for (const Item& i : inv.itens) {
            // Compared as it will be printed, so "un" and "UN" give one 0190 record. Units keep
            // the order in which they first appear.
            const QString u = campo(maiusculas(i.sgUnidade));
            if (!unidades.contains(u)) unidades << u;
        }
    const qsizetype nUnidades = unidades.size();

    QStringList& l = a.linhas;
    auto dado = [&l](const QStringList& campos) { l << maiusculas(registro(campos)); };

    // Fields are positional: each {} is an empty field that keeps the ones after it in place.
    dado({QStringLiteral("0000"),
          versao->codigo,
          QStringLiteral("0"),
          dtIni,
          dtFin,
          e.nmRazaoSocial,
          digitos(e.cdCNPJ),
          {},
          e.sgEstado,
          digitos(e.cdIE),
          e.cdMunicipio,
          e.cdIM,
          {},
          QStringLiteral("B"),
          QStringLiteral("1")});
    dado({QStringLiteral("0001"), QStringLiteral("0")});
    dado({QStringLiteral("0005"),
          e.nmLoja,
          digitos(e.cdCEP),
          e.nmLogradouro,
          e.nnEndereco,
          e.dsComplemento,
          e.nmBairro,
          digitos(e.cdTelefone),
          {},
          e.dsEmail});
    dado({QStringLiteral("0100"),
          c.nmPessoa,
          digitos(c.cdCPF),
          c.nnInscricao,
          digitos(c.cdCNPJ),
          digitos(c.cdCEP),
          c.nmLogradouro,
          c.nnEndereco,
          c.dsComplemento,
          c.nmBairro,
          digitos(c.cdTelefone),
          {},
          c.dsEmail,
          c.cdMunicipio});
    for (const QString& u : unidades) dado({QStringLiteral("0190"), u, descricaoUnidade(u)});
    // 0200: COD_ITEM, DESCR_ITEM, COD_BARRA, COD_ANT_ITEM, UNID_INV, TIPO_ITEM 00 (goods for resale),
    // COD_NCM, EX_IPI, COD_GEN (the NCM's chapter), COD_LST, ALIQ_ICMS (the store's state), CEST.
    for (qsizetype k = 0; k < n; ++k) {
        const Item& i = inv.itens[k];
        dado({QStringLiteral("0200"),
              codigos[k],
              i.dsProduto,
              {},
              {},
              i.sgUnidade,
              QStringLiteral("00"),
              digitos(i.NCM),
              {},
              digitos(i.NCM).left(2),
              {},
              aliquota(e.aliqICMS),
              {}});
    }
    // The 5 are 0000, 0001, 0005, 0100 and this record itself. Three items in two units give 3 + 2
    // + 5 = 10.
    l << registro({QStringLiteral("0990"), QString::number(n + nUnidades + 5)});

    // Each empty block is an opening record and a closing one that counts both, hence the 2.
    if (versao->blocoB) l << QStringLiteral("|B001|1|") << QStringLiteral("|B990|2|");
    l << QStringLiteral("|C001|1|") << QStringLiteral("|C990|2|") << QStringLiteral("|D001|1|")
      << QStringLiteral("|D990|2|");
    // E990 counts four records: E001, E100, E110 and itself.
    l << QStringLiteral("|E001|0|") << registro({QStringLiteral("E100"), dtIni, dtFin})
      << QStringLiteral("|E110|0,00|0|0|0|0,00|0|0|0|0|0|0|0|0|0|") << QStringLiteral("|E990|4|");
    l << QStringLiteral("|G001|1|") << QStringLiteral("|G990|2|");

    l << QStringLiteral("|H001|0|");
    dado({QStringLiteral("H005"), dtInv, Valor(total), QStringLiteral("01")});
    // H010: COD_ITEM, UNID, QTD, VL_UNIT (six decimals), VL_ITEM, IND_PROP 0 (own, in own
    // hands), COD_PART, TXT_COMPL, COD_CTA, VL_ITEM_IR (the item's value, as VL_ITEM).
    for (qsizetype k = 0; k < n; ++k) {
        const Item& i = inv.itens[k];
        dado({QStringLiteral("H010"),
              codigos[k],
              i.sgUnidade,
              QString::number(i.qtProduto),
              ValorUnitario(valores[k], i.qtProduto),
              Valor(valores[k]),
              QStringLiteral("0"),
              {},
              {},
              QStringLiteral("0"),
              Valor(valores[k])});
    }
    // The 3 are H001, H005 and this record.
    l << registro({QStringLiteral("H990"), QString::number(n + 3)});

    l << QStringLiteral("|K001|1|") << QStringLiteral("|K990|2|") << QStringLiteral("|1001|0|");
    QStringList indicadores{QStringLiteral("1010")};
    // One "N" for each indicator the layout has, so the record's length follows versao.
    for (int k = 0; k < versao->indicadores1010; ++k) indicadores << QStringLiteral("N");
    l << registro(indicadores) << QStringLiteral("|1990|3|");

    // Block 9 counts what the lines above hold, record by record in file order.
    std::map<QString, qsizetype> porRegistro;
    // The map sorts by code, so the order of first appearance is kept apart for the 9900 records.
    QStringList ordem;
    for (const QString& linha : l) {
        // The four characters after the leading "|": "|E110|0,00|" gives "E110".
        const QString reg = linha.mid(1, 4);
        if (!porRegistro.count(reg)) ordem << reg;
        ++porRegistro[reg];
    }
    ordem << QStringLiteral("9001") << QStringLiteral("9900") << QStringLiteral("9990")
          << QStringLiteral("9999");
    // One 9900 record goes out for each entry of ordem, its own code included, so the size must be
    // taken after the four block 9 codes are added. They are counted by hand because their lines
    // are not in the list yet. With 30 codes above, there are 34 such records.
    const qsizetype linhas9900 = ordem.size();
    porRegistro[QStringLiteral("9001")] = 1;
    porRegistro[QStringLiteral("9900")] = linhas9900;
    porRegistro[QStringLiteral("9990")] = 1;
    porRegistro[QStringLiteral("9999")] = 1;
    l << QStringLiteral("|9001|0|");
    for (const QString& reg : ordem)
        l << registro({QStringLiteral("9900"), reg, QString::number(porRegistro[reg])});
    // The 3 are 9001, 9990 and 9999, the last of them counted before it is written: 34 records of
    // 9900 give 37.
    l << registro({QStringLiteral("9990"), QString::number(linhas9900 + 3)});
    // The list does not hold this record yet, so 1 is added for it.
    l << registro({QStringLiteral("9999"), QString::number(l.size() + 1)});
    return a;
}

QByteArray Conteudo(const QStringList& linhas) {
    // The layout's set: every character of the lines is in it (see campo()).
    QStringEncoder enc(QStringEncoder::Latin1);
    QByteArray out;
    for (const QString& s : linhas) {
        out += QByteArray(enc.encode(s));
        out += "\r\n";
    }
    return out;
}

} // namespace sped
