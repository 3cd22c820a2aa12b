// Every search option of every registered form takes the characters LIKE
// treats specially (%, _ and the backslash) without an error, on both
// engines, and a text no row holds finds nothing.
#include "RecebiveisTest.h"
#include "admin/AdminForms.h"
#include "core/FormRegistry.h"
#include "core/ufrmCad_SP.h"
#include "receivables/ReceivablesForms.h"
#include "registrations/RegistrationsForms.h"
#include "sales/SalesForms.h"
#include "stock/StockForms.h"

#include <QComboBox>
#include <QLineEdit>
#include <memory>

namespace {

class Buscas : public RecebiveisTest {
protected:
    void SetUp() override {
        RecebiveisTest::SetUp();
        if (HasFatalFailure()) return;
        registerAdminForms();
        registerRegistrationsForms();
        registerStockForms();
        registerSalesForms();
        registerReceivablesForms();
        logaCom({});
        dialogs->allowUnscriptedMessages = true;
    }
};

TEST_F(Buscas, EverySearchOptionTakesWildcardsAndBackslashesAsText) {
    // A wildcard, a single-character wildcard, a lone backslash (PostgreSQL's
    // default escape, refused at the end of a pattern) and a mix of them.
    const QStringList textos{QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\\"), QStringLiteral("ZQ%\\_")};
    for (const QString& nome : FormRegistry::instance().classNames()) {
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(nome));
        auto* f = qobject_cast<TfrmCad_SP*>(w.get());
        if (!f) continue;
        f->show();
        for (int i = 0; i < f->cmbLocalizaPor->count(); ++i)
            for (const QString& t : textos) {
                SCOPED_TRACE((nome + QStringLiteral(" / ") + f->cmbLocalizaPor->itemText(i) + QStringLiteral(" / ") + t).toStdString());
                dialogs->messages.clear();
                f->cmbLocalizaPor->setCurrentIndex(i);
                f->EdtTextoLocaliza->setText(t);
                // A database error reaches the test as an exception or as the
                // error box; a form's own refusal of a text (not a number, not
                // a date) is its answer, not a fault.
                EXPECT_NO_THROW(f->btnLocalizaClick());
                for (const MessageRequest& m : dialogs->messages)
                    EXPECT_FALSE(m.text.startsWith(QLatin1String("Erro: "))) << m.text.toStdString();
                // No row of the database holds "ZQ" followed by a backslash:
                // as text or as a pattern typed, nothing matches it.
                if (t.startsWith(QLatin1String("ZQ"))) EXPECT_FALSE(f->TemRegistros());
            }
        f->close();
    }
}

} // namespace
