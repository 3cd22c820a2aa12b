// One include and one line per form; kept in class-name order.
#include "AdminForms.h"
#include "core/FormRegistry.h"
#include "core/ufrmAlteraSenha.h"
#include "core/ufrmBoasVindas.h"
#include "core/ufrmErro.h"
#include "core/ufrmLogin.h"
#include "core/ufrmMensagemJustificativa.h"
#include "core/ufrmNovasAtualizacoes.h"
#include "ufrmSobre.h"
#include "ufrmCadImagemSistema.h"
#include "ufrmCadFuncao.h"
#include "ufrmCadGrupoOperacoes.h"
#include "ufrmCadOperacao.h"
#include "ufrmCadOperacaoGrupo.h"
#include "ufrmCadSistema.h"
#include "ufrmCadUsuario.h"
#include "ufrmCadUsuarioGrupo.h"
#include "ufrmCadProtocolo.h"
#include "ufrmCadVersaoSistema.h"
#include "ufrmLiberaDesconto.h"
#include "ufrmProtocolosConcluidosOuRejeitados.h"
#include "ufrmCadUsuarioFuncao.h"

void registerAdminForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmSobre>(QStringLiteral("TfrmSobre"));
    r.add<TfrmCadImagemSistema>(QStringLiteral("TfrmCadImagemSistema"));
    r.add<TfrmCadFuncao>(QStringLiteral("TfrmCadFuncao"));
    r.add<TfrmCadGrupoOperacoes>(QStringLiteral("TfrmCadGrupoOperacoes"));
    r.add<TfrmCadOperacao>(QStringLiteral("TfrmCadOperacao"));
    r.add<TfrmCadOperacaoGrupo>(QStringLiteral("TfrmCadOperacaoGrupo"));
    r.add<TfrmCadSistema>(QStringLiteral("TfrmCadSistema"));
    r.add<TfrmCadUsuario>(QStringLiteral("TfrmCadUsuario"));
    r.add<TfrmCadUsuarioGrupo>(QStringLiteral("TfrmCadUsuarioGrupo"));
    r.add<TfrmLiberaDesconto>(QStringLiteral("TfrmLiberaDesconto"));
    r.add<TfrmCadProtocolo>(QStringLiteral("TfrmCadProtocolo"));
    r.add<TfrmProtocolosConcluidosOuRejeitados>(
            QStringLiteral("TfrmProtocolosConcluidosOuRejeitados"));
    r.add<TfrmCadVersaoSistema>(QStringLiteral("TfrmCadVersaoSistema"));
    r.add<TfrmCadUsuarioFuncao>(QStringLiteral("TfrmCadUsuarioFuncao"));
    // The dialogs its forms open.
    r.addDialogo<TfrmAlteraSenha>(QStringLiteral("TfrmAlteraSenha"));
    r.addDialogo<TfrmBoasVindas>(QStringLiteral("TfrmBoasVindas"));
    r.addDialogo<TfrmErro>(QStringLiteral("TfrmErro"));
    r.addDialogo<TfrmLogin>(QStringLiteral("TfrmLogin"));
    r.addDialogo<TfrmMensagemJustificativa>(QStringLiteral("TfrmMensagemJustificativa"));
    r.addDialogo<TfrmNovasAtualizacoes>(QStringLiteral("TfrmNovasAtualizacoes"));
}
