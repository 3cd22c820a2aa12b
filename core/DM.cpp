/*
 * Builds the data module: two connections, four queries and a set of stored procedures, all tied
 * to the main connection at construction time. The constructor opens neither connection. The
 * corporate one is configured and opened by Corporativo(), which starts from the main connection's
 * settings, so those should be in place before its first call.
 */
#include "DM.h"
#include "BuildSettings.h"
#include "Geral.h"
#include "database/Procedures.h"

TDM* DM = nullptr;

TDM::TDM(QObject* parent) : QObject(parent) {
    // Hands over the address of the registration function rather than calling it here.
    db::ProcRegistry::registraAoUsar(&database::registerAllProcedures);
    ADOConnection1 = new db::Connection(this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    ADOConnection2 = new db::Connection(this);
    ADOConnection2->setObjectName(QStringLiteral("ADOConnection2"));
    // The queries and the procedures below take ADOConnection1 as it is at this moment, so the
    // connection has to be created first.
    qryPermissoes = new db::Query(ADOConnection1, this);
    qryOperacoes = new db::Query(ADOConnection1, this);
    qryDados = new db::Query(ADOConnection1, this);
    qryGeraBoleto = new db::Query(ADOConnection1, this);
    // The header constructs the procedures with a null connection, and this list is what gives
    // them one. A procedure added to the header but not here would stay without a connection.
    for (db::StoredProc* sp : {&spuAcesso,
                               &spiAcesso,
                               &spAlteraStatusFinanceiro,
                               &spufatura,
                               &spiCancelaCF,
                               &spiRespostaFiscal,
                               &spiCFe,
                               &spAlteraNFC,
                               &SPUfisNFC_dtCancelamento,
                               &SPUfisNotaFiscalConsumidor_dsIDNota,
                               &spuAlteraSituacaoNota,
                               &SPUfisNotaFiscalEletronica_dsIDNota,
                               &SPIfisNFeInutilizacao,
                               &SPICartaCorrecao,
                               &SPIBoleto,
                               &SPUBoleto,
                               &SPUBoletoImpresso,
                               &SPUBloletoPixQrCode,
                               &SPDBoleto,
                               &SPIBoletoRemessa,
                               &SPDBoletoRemessa,
                               &SPUBoletoArquivoRemessa_ArquivoRemesa,
                               &SPIArquivoRemessa,
                               &SPUArquivoRemessa_Nome,
                               &SPIArquivoRetorno,
                               &SPIBoletoRetorno,
                               &SPUBoletoPago,
                               &SPIbraBoleto_nnNossoNumero,
                               &SPUbraBoleto,
                               &SPUbraBoleto_flImpresso,
                               &SPIbraBoletoArquivoRemessa,
                               &SPDbraBoletoArquivoRemessa,
                               &SPDbraBoleto})
        sp->setConnection(ADOConnection1);
}

// The procedures are members, so they are destroyed before the QObject base deletes the child
// connection they were given.
TDM::~TDM() = default;

db::Connection* TDM::Corporativo() {
    // Settings are worked out only while the connection is closed. A changed server setting
    // therefore has no effect until the connection has been closed and this is called again.
    if (!ADOConnection2->Connected()) {
        // Its own stored server (a setting); the main one's when none is set.
        db::ConnectionSettings s = ADOConnection1->settings();
        const QString corp = BuildSettings::value(BuildSettings::CorporateServer);
        if (!corp.isEmpty()) s = TGeral::SettingsFor(corp, QStringLiteral("dbComercial"));
        // Applied after the server choice, so the schema is set whether the settings came from the
        // main connection or from the corporate server.
        if (s.engine == db::Engine::Postgres) s.searchPath = QStringLiteral("dbcorporativo");
        // The settings must be assigned before Open(), which connects with them.
        ADOConnection2->setSettings(s);
        ADOConnection2->Open();
    }
    return ADOConnection2;
}
