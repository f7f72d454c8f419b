# Debian packages: `vidora` (the viewer) and `vidora-unit` (the simulated unit), one per install component.
# Their library dependencies come from the binaries (dpkg-shlibdeps); what the binaries load at run time
# without linking it (Qt's platform plug-ins) is named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vidora)
set(CPACK_PACKAGE_VENDOR "The Vidora developers")
set(CPACK_PACKAGE_CONTACT "The Vidora developers <developers@vidora.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for networked digital video recorders")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL unit)
if(VIDORA_BUILD_GUI)
    list(PREPEND CPACK_COMPONENTS_ALL viewer)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vidora.org)

set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME vidora)
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_VIEWER_PACKAGE_RECOMMENDS vidora-unit)
set(CPACK_COMPONENT_VIEWER_DESCRIPTION
    "Viewer for networked digital video recorders\n"
    "Connects to a networked digital video recorder with up to 16 cameras, logs in, and shows live or "
    "recorded pictures in one of eight multi-camera layouts.")

set(CPACK_DEBIAN_UNIT_PACKAGE_NAME vidora-unit)
set(CPACK_DEBIAN_UNIT_PACKAGE_SECTION net)
set(CPACK_COMPONENT_UNIT_DESCRIPTION
    "Simulated networked video recorder for the Vidora viewer\n"
    "Serves simulated units on loopback addresses, with synthetic cameras, recordings, users and "
    "faults on demand, for trying, demonstrating and testing the viewer.")

include(CPack)
