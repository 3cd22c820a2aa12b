#pragma once
// The fiscal-document manager's "tx2" text: command lines and key=value
// lines joined by CR LF. A layout object becomes data lines through a table
// of its fields in layout order; keys are the layout's field name, "_" and
// the field's identifier.
#include "platform/db/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <span>
#include <variant>

namespace manager::tx2 {

inline const QString Incluir = QStringLiteral("INCLUIR");
inline const QString Salvar = QStringLiteral("SALVAR");
inline const QString IncluirItem = QStringLiteral("INCLUIRITEM");
inline const QString SalvarItem = QStringLiteral("SALVARITEM");

// A value as it may stand after "=": control characters (line breaks above
// all, which would start a key of their own) become blanks, and the ends are
// trimmed.
QString Valor(const QString& texto);
// "key=value" for a text; empty when the value is empty after cleaning, since
// a key is never written without a value.
QString LinhaTexto(const QString& chave, const QString& texto);
// Amounts always carry a line: two decimals with a point, no grouping.
QString LinhaDecimal(const QString& chave, Currency valor);
QString LinhaInteiro(const QString& chave, qint64 valor);

// A document names each city by its IBGE municipality code (seven digits):
// refuses, naming the city, one the database holds no valid code for.
void ExigeCodigoMunicipio(qint64 codigo, const QString& cidade);

// One field of a layout object: its key and the member it reads.
template <class T>
struct Campo {
    const char* chave;
    std::variant<QString T::*, int T::*, Currency T::*> membro;
};

// The data lines of an object, one per field in table order; empty texts
// give no line, numbers always give one.
template <class T>
QStringList Linhas(const T& objeto, std::span<const Campo<T>> campos) {
    QStringList linhas;
    for (const Campo<T>& c : campos) {
        const QString chave = QString::fromLatin1(c.chave);
        QString linha;
        if (auto t = std::get_if<QString T::*>(&c.membro))
            linha = LinhaTexto(chave, objeto.**t);
        else if (auto i = std::get_if<int T::*>(&c.membro))
            linha = LinhaInteiro(chave, objeto.**i);
        else
            linha = LinhaDecimal(chave, objeto.*std::get<Currency T::*>(c.membro));
        if (!linha.isEmpty()) linhas << linha;
    }
    return linhas;
}

// The lines of a document as the manager takes it: each followed by CR LF.
QString Texto(const QStringList& linhas);

// Left-pads with "0" to `tamanho` and keeps the first `tamanho` characters.
QString Preenche(const QString& texto, int tamanho);

} // namespace manager::tx2

namespace manager {

// CF-e header.
struct TCabecalhoCF {
    QString versaoDadosEnt_A03, CNPJ_B11, signAC_B12, numeroCaixa_B14, CNPJ_C02, IE_C12, IM_C13,
            indRatISSQN_C16, CNPJ_E02, CPF_E03, xNome_E04, xLgr_G02, nro_G03, xCpl_G04, xBairro_G05,
            xMun_G06, UF_G07;
    static std::span<const tx2::Campo<TCabecalhoCF>> Campos();
};

// CF-e item.
struct TProdutoCF {
    int nItem_H02 = 0;
    QString cProd_I02, xProd_I04, NCM_I05;
    int CFOP_I06 = 0;
    QString uCom_I07, qCom_I08;
    Currency vUnCom_I09;
    QString indRegra_I11;
    Currency vDesc_I12, vItem12741_M02;
    QString orig_N06;
    int CSOSN_N10 = 0;
    QString pICMS_N08;
    int CST_Q07 = 0, CST_S07 = 0;
    static std::span<const tx2::Campo<TProdutoCF>> Campos();
};

// CF-e payment.
struct TPagamentoCF {
    QString cMP_WA03;
    Currency vMP_WA04;
    QString cAdmC_WA05;
    static std::span<const tx2::Campo<TPagamentoCF>> Campos();
};

// Everything a coupon's document says, read from the sale.
struct DocumentoCFe {
    int idVenda = 0;
    TCabecalhoCF cabecalho;
    QList<TProdutoCF> itens;
    Currency vlTributos; // vCFeLei12741_W22
    QList<TPagamentoCF> pagamentos;
    QString infCpl;
};

// The coupon's tx2 text: framing, header, item blocks in ascending item
// number, the approximate taxes, the payment parts in the order given, the
// additional information.
QString EscreveCFe(const DocumentoCFe& documento);

// The approximate taxes of a document, per level.
struct TributosAproximados {
    Currency federal, estadual, municipal;
    Currency total() const { return federal + estadual + municipal; }
};

// "Trib aprox R$ f Federal;  R$ e Estadual; R$ m Municipal - Fonte: <fonte>;BR&GT; Vendedor: <login>"
QString InformacaoComplementar(const TributosAproximados& t, const QString& fonte,
                               const QString& login);

} // namespace manager
