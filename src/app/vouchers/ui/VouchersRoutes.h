#pragma once

// Registers the vouchers page and the voucher form of the customer and supplier lists.
void registerVouchersPages();
