# Run by CPack on the staged tree of the Debian package, before it is packed:
# what debhelper (dh_compress, dh_installdocs, dh_strip) does to a package.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

# Manual pages and the changelog go compressed; -n keeps name and time out of
# the archive so that the same sources give the same package.
file(GLOB pages "${root}/share/man/man[1-9]/*.[1-9]")
foreach(file IN LISTS pages ITEMS "${doc}/changelog")
    execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The copyright file carries every licence; Debian keeps no second copy of them.
file(REMOVE "${doc}/LICENSE" "${doc}/FONT-LICENSE-OFL.txt")

# strip keeps the compilers' .comment and the .note section, which no one reads.
if(CPACK_STRIP_FILES)
    file(GLOB programs "${root}/bin/*")
    file(GLOB_RECURSE libraries "${root}/lib/*.so")
    foreach(binary IN LISTS programs libraries)
        execute_process(COMMAND "${CPACK_ZEM_STRIP}" --remove-section=.comment --remove-section=.note "${binary}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
