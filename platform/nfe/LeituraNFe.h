#pragma once
// An NF-e as its XML file says it (the national layout: an nfeProc with
// the NFe and its authorisation protocol, or a bare NFe), read with Qt's
// stream reader. A file with a DTD or entity declarations is refused, as is
// one nested too deep or too large: the XML of a note comes from outside.
// Values are exact as the layout gives them: amounts and quantities in
// Currency (four decimals at most), unit values in ValorUnitario (ten); a
// value with more decimals than that is refused, never rounded.
#include "platform/db/Currency.h"
#include "platform/db/ValorUnitario.h"
#include "platform/db/Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct EnderecoNFeXml {
    QString xLgr, nro, xCpl, xBairro, cMun, xMun, UF, CEP, fone;
};

struct ParteNFeXml {
    QString CNPJ, CPF, xNome, xFant, IE, IEST, IM, email;
    EnderecoNFeXml endereco;
    // The CNPJ or the CPF, whichever the file carries.
    QString documento() const { return CNPJ.isEmpty() ? CPF : CNPJ; }
};

struct ItemNFeXml {
    int nItem = 0;
    QString cProd, cEAN, xProd, NCM, CEST, CFOP, uCom;
    Currency qCom, qTrib, vProd, vDesc, vFrete, vOutro;
    ValorUnitario vUnCom;
    ValorUnitario vUnTrib; // unit value of the taxable unit
    QString orig, CST;     // CST or CSOSN of the ICMS group
    Currency vBC, pICMS, vICMS, vBCST, vICMSST, vIPI, pIPI;
    QString infAdProd;
};

struct DuplicataNFeXml {
    QString nDup;
    QDate dVenc;
    Currency vDup;
};

struct NFeXml {
    QString chave; // the 44 digits of infNFe's Id
    // ide
    QString cUF, natOp, mod, serie, nNF, tpNF, tpAmb, finNFe;
    QDateTime dhEmi, dhSaiEnt;
    ParteNFeXml emitente, destinatario;
    QString CRT;
    QList<ItemNFeXml> itens;
    // ICMSTot
    Currency vBC, vICMS, vBCST, vST, vProd, vFrete, vSeg, vDesc, vII, vIPI, vPIS, vCOFINS, vOutro,
            vNF, vTotTrib;
    // transp
    QString modFrete;
    ParteNFeXml transportadora; // endereco.xLgr holds xEnder
    QString qVol, esp, marca, nVol;
    Currency pesoL, pesoB;
    QList<DuplicataNFeXml> duplicatas;
    QString infCpl, infAdFisco;
    // protNFe
    QString nProt, cStat, xMotivo;
    QDateTime dhRecbto;
};

class ErroLeituraNFe : public ivelo::Exception {
public:
    explicit ErroLeituraNFe(const QString& m)
        : ivelo::Exception(m, QStringLiteral("ENFeXmlError")) {}
};

// Reads a note; raises ErroLeituraNFe when the text is not an NF-e.
NFeXml LeNFeXml(const QByteArray& xml);
NFeXml LeArquivoNFeXml(const QString& caminho);
