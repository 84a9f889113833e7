#pragma once
// Registers the shop's component types.
void RegisterShopComponents();
