// One include and one line per form; kept in class-name order.
#include "RegistrationsForms.h"
#include "core/FormRegistry.h"
#include "ufrmBuscaCEP.h"
#include "ufrmLogradourosSemelhantes.h"
#include "ufrmCadBairro.h"
#include "ufrmCadCidade.h"
#include "ufrmCadConvenio.h"
#include "ufrmCadEstado.h"
#include "ufrmCadFornecedor.h"
#include "ufrmCadLogradouro.h"
#include "ufrmCadLoja.h"
#include "ufrmCadMedico.h"
#include "ufrmCadOcupacao.h"
#include "ufrmCadParametrosEmpresa.h"
#include "ufrmCadPessoaFisica.h"
#include "ufrmCadPessoaJuridica.h"
#include "ufrmCadRegiao.h"
#include "ufrmCadUnidade.h"
#include "ufrmCorrigirBairro.h"
#include "ufrmCorrigirCidade.h"
#include "ufrmCorrigirLogradouro.h"
#include "ufrmLocalizaFuncionarioZorvi.h"
#include "ufrmCadCFOP.h"
#include "ufrmImportaClientes.h"
#include "ufrmImportaEstoqueLoja.h"
#include "ufrmImportaProduto.h"

// Enters the registration forms in the shared FormRegistry, each under a string equal to its class
// name, so a form can be registered without its opener including its header. Ordinary forms go in
// through add; the dialogs that other forms open go in through addDialogo at the end. The strings
// are plain text that the compiler does not compare with the class beside them, so renaming a
// class means changing both by hand. A new form needs its include above as well as its line here.
void registerRegistrationsForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadBairro>(QStringLiteral("TfrmCadBairro"));
    r.add<TfrmCadCidade>(QStringLiteral("TfrmCadCidade"));
    r.add<TfrmCadConvenio>(QStringLiteral("TfrmCadConvenio"));
    r.add<TfrmCadEstado>(QStringLiteral("TfrmCadEstado"));
    r.add<TfrmCadFornecedor>(QStringLiteral("TfrmCadFornecedor"));
    r.add<TfrmCadLogradouro>(QStringLiteral("TfrmCadLogradouro"));
    r.add<TfrmCadLoja>(QStringLiteral("TfrmCadLoja"));
    r.add<TfrmCadMedico>(QStringLiteral("TfrmCadMedico"));
    r.add<TfrmCadOcupacao>(QStringLiteral("TfrmCadOcupacao"));
    r.add<TfrmCadParametrosEmpresa>(QStringLiteral("TfrmCadParametrosEmpresa"));
    r.add<TfrmCadPessoaFisica>(QStringLiteral("TfrmCadPessoaFisica"));
    r.add<TfrmCadPessoaJuridica>(QStringLiteral("TfrmCadPessoaJuridica"));
    r.add<TfrmCadRegiao>(QStringLiteral("TfrmCadRegiao"));
    r.add<TfrmCadUnidade>(QStringLiteral("TfrmCadUnidade"));
    // The class and its string are plural although the header is ufrmCorrigirBairro.h; the same
    // holds for TfrmCorrigirCidades below. The string follows the class, not the file.
    r.add<TfrmCorrigirBairros>(QStringLiteral("TfrmCorrigirBairros"));
    r.add<TfrmCorrigirCidades>(QStringLiteral("TfrmCorrigirCidades"));
    r.add<TfrmCorrigirLogradouro>(QStringLiteral("TfrmCorrigirLogradouro"));
    r.add<TfrmLocalizaFuncionarioZorvi>(QStringLiteral("TfrmLocalizaFuncionarioZorvi"));
    r.add<TfrmCadCFOP>(QStringLiteral("TfrmCadCFOP"));
    r.add<TfrmImportaClientes>(QStringLiteral("TfrmImportaClientes"));
    r.add<TfrmImportaEstoqueLoja>(QStringLiteral("TfrmImportaEstoqueLoja"));
    r.add<TfrmImportaProduto>(QStringLiteral("TfrmImportaProduto"));
    // The dialogs its forms open.
    r.addDialogo<TfrmBuscaCEP>(QStringLiteral("TfrmBuscaCEP"));
    // TfrmBuscaCEP, registered just above, answers its opener through a modal result.
    r.addDialogo<TfrmLogradourosSemelhantes>(QStringLiteral("TfrmLogradourosSemelhantes"));
}
