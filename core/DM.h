/*
 * Declares the shared data module and the global pointer-style members other code reaches its
 * database objects through. The connections and queries are created in the constructor as children
 * of the module, while the stored procedures are plain members that start without a connection and
 * get the main one in the constructor body. Code that needs the corporate database should go
 * through Corporativo() rather than use ADOConnection2 directly, because only that method
 * configures and opens it.
 */
#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QObject>

// The data module: the two connections, the permission queries and the stored
// procedures that several subsystems share.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    db::Connection* ADOConnection1; // main database
    db::Connection* ADOConnection2; // corporate database, opened on first use

    // Opens the corporate connection when it is not open yet.
    db::Connection* Corporativo();

    // These queries run on the main connection and are shared, so a caller that changes one
    // changes it for everyone who holds the same pointer.
    db::Query* qryPermissoes;
    db::Query* qryOperacoes;
    db::Query* qryDados;
    db::Query* qryGeraBoleto;

    // The string is the procedure's name in the database and the member name is only the handle
    // used in code. The null connection is replaced in the constructor, so each new member also
    // needs an entry in the list there.
    db::StoredProc spuAcesso{nullptr, QStringLiteral("SPUsegHistoricoAcesso")};
    db::StoredProc spiAcesso{nullptr, QStringLiteral("SPIsegHistoricoAcesso")};
    db::StoredProc spAlteraStatusFinanceiro{nullptr,
                                            QStringLiteral("SPUfinAlteraStatusFinanceiro")};
    db::StoredProc spufatura{nullptr, QStringLiteral("SPUtbgFatura")};
    db::StoredProc spiCancelaCF{nullptr, QStringLiteral("SPIfisEventoCupomFiscal")};
    db::StoredProc spiRespostaFiscal{nullptr, QStringLiteral("SPIfisRespostaFiscal")};
    db::StoredProc spiCFe{nullptr, QStringLiteral("SPIfisCupomFiscal3")};
    db::StoredProc spAlteraNFC{nullptr, QStringLiteral("SPUfisNFC_Situacao")};
    db::StoredProc SPUfisNFC_dtCancelamento{nullptr, QStringLiteral("SPUfisNFC_dtCancelamento")};
    db::StoredProc SPUfisNotaFiscalConsumidor_dsIDNota{
            nullptr, QStringLiteral("SPUfisNotaFiscalConsumidor_dsIDNota")};
    // The member and the procedure differ in name here, so search for the string when tracing a
    // call to the database.
    db::StoredProc spuAlteraSituacaoNota{nullptr, QStringLiteral("SPUfisNFE_Situacao3")};
    db::StoredProc SPUfisNotaFiscalEletronica_dsIDNota{
            nullptr, QStringLiteral("SPUfisNotaFiscalEletronica_dsIDNota")};
    db::StoredProc SPIfisNFeInutilizacao{nullptr, QStringLiteral("SPIfisNFeInutilizacao")};
    db::StoredProc SPICartaCorrecao{nullptr, QStringLiteral("SPIfisCartaCorrecao")};
    // Unlike its neighbours, this short name stands for a procedure with a suffix,
    // SPIfinBoleto_nnNossoNumero.
    db::StoredProc SPIBoleto{nullptr, QStringLiteral("SPIfinBoleto_nnNossoNumero")};
    db::StoredProc SPUBoleto{nullptr, QStringLiteral("SPUfinBoleto")};
    db::StoredProc SPUBoletoImpresso{nullptr, QStringLiteral("SPUfinBoleto_flImpresso")};
    db::StoredProc SPUBloletoPixQrCode{nullptr, QStringLiteral("SPUfinBoleto_PIX")};
    db::StoredProc SPDBoleto{nullptr, QStringLiteral("SPDfinBoleto")};
    db::StoredProc SPIBoletoRemessa{nullptr, QStringLiteral("SPIfinBoletoArquivoRemessa")};
    db::StoredProc SPDBoletoRemessa{nullptr, QStringLiteral("SPDfinBoletoArquivoRemessa")};
    // The spelling ArquivoRemesa is part of the procedure name passed to the database, so
    // correcting it here alone would break the match.
    db::StoredProc SPUBoletoArquivoRemessa_ArquivoRemesa{
            nullptr, QStringLiteral("SPUfinBoletoArquivoRemessa_ArquivoRemesa")};
    db::StoredProc SPIArquivoRemessa{nullptr, QStringLiteral("SPIfinArquivoRemessa")};
    db::StoredProc SPUArquivoRemessa_Nome{nullptr, QStringLiteral("SPUfinArquivoRemessa_Nome")};
    db::StoredProc SPIArquivoRetorno{nullptr, QStringLiteral("SPIfinArquivoRetorno")};
    db::StoredProc SPIBoletoRetorno{nullptr, QStringLiteral("SPIfinBoletoArquivoRetorno")};
    db::StoredProc SPUBoletoPago{nullptr, QStringLiteral("SPUfinBoleto_Baixa")};
    // From here on the procedures carry the bra prefix. They parallel the fin ones above but are
    // separate procedures, so a change to one set does not reach the other.
    db::StoredProc SPIbraBoleto_nnNossoNumero{nullptr,
                                              QStringLiteral("SPIbraBoleto_nnNossoNumero")};
    db::StoredProc SPUbraBoleto{nullptr, QStringLiteral("SPUbraBoleto")};
    db::StoredProc SPUbraBoleto_flImpresso{nullptr, QStringLiteral("SPUbraBoleto_flImpresso")};
    db::StoredProc SPIbraBoletoArquivoRemessa{nullptr,
                                              QStringLiteral("SPIbraBoletoArquivoRemessa")};
    db::StoredProc SPDbraBoletoArquivoRemessa{nullptr,
                                              QStringLiteral("SPDbraBoletoArquivoRemessa")};
    db::StoredProc SPDbraBoleto{nullptr, QStringLiteral("SPDbraBoleto")};
};
