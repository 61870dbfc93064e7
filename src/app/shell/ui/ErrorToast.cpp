/*
 * Raises an error toast for an exception, worded by FailureText, with a translated default when
 * the summary is empty.
 */
#include "app/shell/ui/ErrorToast.h"

#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "app/shell/ui/ToastService.h"

ToastWindow *ErrorToast::show(const std::exception &error, const QString &summary)
{
    return ToastService::current().error(summary.isEmpty() ? t("Rejected Proccess") : summary,
                                         FailureText::forUser(error), 4000);
}
