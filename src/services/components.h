/*
 * Declares the function that registers the engagement services' component types.
 */
#pragma once
void RegisterServicesComponents();
